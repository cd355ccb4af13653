#pragma once
// Small art packages and pictures written by a test: a scratch art folder
// handed to the game as the program's art folder, and the bytes of a
// package or a PNG for a test server to serve.
#include "tests/game/common/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace gametest {

// A package whose root and "asset" symbol hold a filled box of that colour;
// `children` are empty named clips placed in "asset" (and in the root).
inline std::string packageText(const std::string& name, const std::string& colour = "#3366CC",
                               const std::vector<std::string>& children = {}) {
    using nlohmann::json;
    json kids = json::array({{{"symbol", "box"}}});
    for (const auto& c : children) kids.push_back({{"symbol", "empty"}, {"name", c}});
    json clip = {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
    json pkg = {{"format", "svart"},
                {"version", 1},
                {"name", name},
                {"root", "main"},
                {"symbols",
                 {{"main", clip},
                  {"asset", clip},
                  {"empty", {{"type", "clip"}}},
                  {"box",
                   {{"type", "shape"},
                    {"graphics", json::array({{{"op", "beginFill"}, {"color", colour}},
                                              {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 40}, {"height", 20}}})}}}}}};
    return pkg.dump();
}

inline std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A w x h PNG of one colour.
std::string pngText(int w, int h, std::uint32_t argb);

class ArtFolder {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    // <folder>/<file> with that text.
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(dir_.path() / file, std::ios::binary) << text;
    }
    void package(const std::string& name, const std::string& colour = "#3366CC",
                 const std::vector<std::string>& children = {}) const {
        write(name + ".svart", packageText(name, colour, children));
    }

private:
    ScratchFolder dir_;
};

} // namespace gametest
