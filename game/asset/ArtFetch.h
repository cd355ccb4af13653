#pragma once
// One load of a piece of art, a package or a picture, from one of the places
// ArtAddress allows: a file of the art folder is read by the runtime's
// loader, an http(s) address is fetched with the program's HTTP client and
// its bytes handed to the same loader. Events come from loader()'s
// contentLoaderInfo(): PROGRESS, INIT, COMPLETE, or IO_ERROR (also for an
// address that is refused, on a later turn of the loop). A fetch dropped
// or destroyed sends nothing more.
#include <memory>
#include <string>

namespace rt {
class Loader;
class HttpRequest;
} // namespace rt

namespace game {

class ArtFetch {
public:
    ArtFetch();
    ~ArtFetch();
    ArtFetch(const ArtFetch&) = delete;
    ArtFetch& operator=(const ArtFetch&) = delete;

    void start(const std::string& url);
    void cancel();
    const std::shared_ptr<rt::Loader>& loader() const { return loader_; }
    const std::string& url() const { return url_; }

private:
    void fail(const std::string& why);

    std::shared_ptr<rt::Loader> loader_;
    std::shared_ptr<rt::HttpRequest> request_;
    std::shared_ptr<int> alive_;
    std::string url_;
};

} // namespace game
