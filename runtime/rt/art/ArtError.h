#pragma once
// The reason a package is refused; thrown inside parsing and validation and
// turned into an error message at the package's public entry points.
#include <stdexcept>
#include <string>

namespace rt {

class ArtError : public std::runtime_error {
public:
    explicit ArtError(const std::string& what) : std::runtime_error(what) {}
    ArtError(const std::string& where, const std::string& what)
        : std::runtime_error(where.empty() ? what : where + ": " + what) {}
};

} // namespace rt
