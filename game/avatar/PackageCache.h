#pragma once
// A small art cache for the program's own packages: each address is read
// once (from the art folder for addresses under SERVER_SWF, else as given),
// every requester gets a new instance of its root symbol "asset", a cached
// address answers inside the call, and requesters waiting for one load are
// answered in request order. A failed load answers every waiting requester
// with the failure and is tried again on the next request.
#include "avatar/FigureShell.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtLoader;
class ArtPackage;
} // namespace rt

namespace game {

class PackageCache : public std::enable_shared_from_this<PackageCache> {
public:
    explicit PackageCache(std::string artFolder);
    void get(const std::string& url, FigureShell::Delivered delivered, FigureShell::Failed failed);
    bool cached(const std::string& url) const { return packages_.count(url) != 0; }
    // The path an address is read from.
    std::string pathOf(const std::string& url) const;

private:
    struct Waiter {
        FigureShell::Delivered delivered;
        FigureShell::Failed failed;
    };
    void arrived(const std::string& url);
    void release(const std::string& url);
    void serve(const std::string& url, const Waiter& w);

    std::string folder_;
    std::map<std::string, std::shared_ptr<const rt::ArtPackage>> packages_;
    std::map<std::string, std::vector<Waiter>> waiting_;
    std::map<std::string, std::shared_ptr<rt::ArtLoader>> loaders_;
};

} // namespace game
