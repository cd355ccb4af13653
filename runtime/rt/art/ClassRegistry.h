#pragma once
// Behaviour classes written in C++ that an art package binds to its symbols
// by name. A factory returns a fresh instance of a MovieClip subclass; the
// package then gives it its timeline.
//
// One registry per runtime context (instance() is the current context's):
// classes are registered at start-up by the code that defines them, the way
// a symbol table would be, and a test's registrations end with the test.
// Thread-safe: packages read on worker threads look their classes up.
#include "rt/display/MovieClip.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<MovieClip>()>;

    // The current runtime context's registry (aborts without one).
    static ClassRegistry& instance();

    // Replaces any factory already registered under the name.
    void registerClass(const std::string& name, Factory factory);
    template <class T> void registerClass(const std::string& name) {
        registerClass(name, [] { return std::make_shared<T>(); });
    }
    void unregisterClass(const std::string& name);
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;
    // nullptr when no class of that name is registered or its factory gave nothing.
    std::shared_ptr<MovieClip> create(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory> factories_;
};

} // namespace rt
