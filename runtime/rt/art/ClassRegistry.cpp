/*
 * Keeps a map from class name to factory behind one mutex, which each method that touches the map
 * takes for itself. Creation copies the factory out under the lock and calls it after release, so
 * another thread may replace or remove the entry meanwhile.
 */
#include "rt/art/ClassRegistry.h"

#include "rt/core/RuntimeContext.h"

namespace rt {

ClassRegistry& ClassRegistry::instance() { return RuntimeContext::current("ClassRegistry::instance()").classes(); }

void ClassRegistry::registerClass(const std::string& name, Factory factory) {
    // An empty name or empty function is ignored silently, so create never calls an empty factory.
    if (name.empty() || !factory) return;
    std::lock_guard<std::mutex> lock(mutex_);
    factories_[name] = std::move(factory);
}

void ClassRegistry::unregisterClass(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    factories_.erase(name);
}

bool ClassRegistry::has(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return factories_.count(name) != 0;
}

std::vector<std::string> ClassRegistry::names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

std::shared_ptr<MovieClip> ClassRegistry::create(const std::string& name) const {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = factories_.find(name);
        if (it == factories_.end()) return nullptr;
        factory = it->second;
    }
    // Outside the lock: a factory may use the registry itself.
    return factory();
}

} // namespace rt
