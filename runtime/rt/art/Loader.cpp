/*
 * Sorts an address by its prefix into a fetch, a refusal or a file read, and hands each to the art
 * loader. Whatever that produces comes back through show(), which swaps it in for the old content;
 * until then the old content stays in place.
 */
#include "rt/art/Loader.h"

#include "rt/core/RuntimeContext.h"

namespace rt {

namespace {

// A reference into the current context, so setFetcher assigns through it.
Loader::Fetcher& fetcher() { return RuntimeContext::current("the loader's fetcher").loaderFetcher(); }

} // namespace

void Loader::setFetcher(Fetcher f) { fetcher() = std::move(f); }

Loader::Loader()
    : art_(ArtLoader::Kind::Address, [this](std::shared_ptr<DisplayObject> made, std::shared_ptr<const ArtPackage> pkg) {
          show(std::move(made), std::move(pkg));
      }) {}

Loader::~Loader() = default;

void Loader::close() { art_.close(); }

void Loader::unload() {
    // Closed first, so that a running load cannot put content back afterwards.
    close();
    if (content_) removeChild(content_);
    content_.reset();
    package_.reset();
}

bool Loader::load(const std::string& url) {
    using Progress = ArtLoader::SourceProgress;
    using Done = ArtLoader::SourceDone;
    if (url.starts_with("http://") || url.starts_with("https://")) {
        return art_.loadFrom(url, [url](Progress progress, Done done) {
            const Fetcher& f = fetcher();
            if (!f) {
                done(false, {}, "no fetcher is installed for http(s) addresses");
                return;
            }
            f(url, std::move(progress), [done = std::move(done)](FetchResult r) {
                // A failure without a reason gets a general one, so listeners are not handed an
                // empty text.
                std::string why = r.ok || !r.error.empty() ? std::move(r.error) : std::string("the download failed");
                done(r.ok, std::move(r.bytes), std::move(why));
            });
        });
    }
    if (url.find("://") != std::string::npos && !url.starts_with("file://")) {
        return art_.loadFrom(url, [](const Progress&, const Done& done) {
            done(false, {}, "unsupported address (expected a path, file://, http:// or https://)");
        });
    }
    return art_.loadFile(url, url.starts_with("file://") ? url.substr(7) : url);
}

bool Loader::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    return art_.loadBytes(std::move(bytes), name);
}

void Loader::show(std::shared_ptr<DisplayObject> made, std::shared_ptr<const ArtPackage> pkg) {
    if (content_) removeChild(content_);
    // Set before addChild, so content() and package() already answer for the new object while it
    // is being added.
    content_ = made;
    package_ = std::move(pkg);
    addChild(made);
}

} // namespace rt
