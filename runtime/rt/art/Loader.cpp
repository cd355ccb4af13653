#include "rt/art/Loader.h"

#include "rt/art/ArtLimits.h"
#include "rt/art/ArtMemory.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/ImageProbe.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/core/WorkerPool.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rt {

namespace {

Loader::Fetcher& fetcher() { return RuntimeContext::current("the loader's fetcher").loaderFetcher(); }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct Decoded {
    std::shared_ptr<BitmapData> picture;
    std::shared_ptr<const ArtPackage> package;
    std::string error;
    bool unread = false; // the file could not be read
};

// On a worker: a picture (counted against the art in memory from its header
// on) or a package.
Decoded decode(const std::vector<std::uint8_t>& bytes, const std::string& url) {
    Decoded d;
    std::string why;
    if (ImageProbe::kindOf(bytes.data(), bytes.size()) != ImageProbe::Kind::Unknown) {
        auto size = ImageProbe::sizeOf(bytes.data(), bytes.size());
        std::shared_ptr<ArtMemory::Reservation> reservation;
        if (size && size->width > 0 && size->height > 0) {
            reservation = ArtMemory::instance().reserve(std::int64_t(size->width) * size->height, &why);
            if (!reservation) {
                d.error = "bad picture: " + why;
                return d;
            }
        }
        auto data = BitmapData::decodeImage(bytes.data(), bytes.size(), &why);
        if (!data) {
            d.error = "bad picture: " + why;
            return d;
        }
        if (!reservation || data->width() != size->width || data->height() != size->height) {
            d.error = "bad picture: the header and the image disagree on its size";
            return d;
        }
        d.picture = ArtMemory::hold(std::move(data), std::move(reservation));
        return d;
    }
    d.package = ArtPackage::parse(bytes, url, &why);
    if (!d.package) d.error = "bad art package: " + why;
    return d;
}

} // namespace

void Loader::setFetcher(Fetcher f) { fetcher() = std::move(f); }

Loader::Loader() = default;
Loader::~Loader() = default;

bool Loader::begin(const std::string& url) {
    close();
    url_ = url;
    error_.clear();
    if (!Loop::currentOrNull()) {
        error_ = "cannot load '" + url + "': no loop to load on";
        return false;
    }
    token_ = std::make_shared<int>(0);
    loading_ = true;
    return true;
}

void Loader::close() {
    token_.reset();
    loading_ = false;
}

void Loader::unload() {
    close();
    if (content_) removeChild(content_);
    content_.reset();
    package_.reset();
}

bool Loader::load(const std::string& url) {
    if (!begin(url)) return false;
    std::weak_ptr<int> alive = token_;
    if (startsWith(url, "http://") || startsWith(url, "https://")) {
        Loop::current().post([this, alive, url] {
            if (alive.expired()) return;
            auto& f = fetcher();
            if (!f) {
                fail("no fetcher is installed for http(s) addresses");
                return;
            }
            f(
                url,
                [this, alive](double loaded, double total) {
                    if (!alive.expired()) progress(loaded, total);
                },
                [this, alive](FetchResult r) {
                    if (alive.expired()) return;
                    if (!r.ok) {
                        fail(r.error.empty() ? "the download failed" : r.error);
                        return;
                    }
                    if (!progress(double(r.bytes.size()), double(r.bytes.size()))) return;
                    finish(std::move(r.bytes));
                });
        });
        return true;
    }
    std::string path = startsWith(url, "file://") ? url.substr(7) : url;
    if (url.find("://") != std::string::npos && !startsWith(url, "file://")) {
        Loop::current().post([this, alive] {
            if (!alive.expired()) fail("unsupported address (expected a path, file://, http:// or https://)");
        });
        return true;
    }
    Loop::current().post([this, alive, path] {
        if (alive.expired()) return;
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
            fail("'" + path + "' is not a file");
            return;
        }
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            int err = errno;
            fail("cannot open '" + path + "': " + (err ? std::strerror(err) : "unreadable"));
            return;
        }
        auto end = in.tellg();
        if (end < 0) {
            fail("cannot read '" + path + "'");
            return;
        }
        if (std::uint64_t(end) > ArtLimits::MAX_FILE_BYTES) {
            fail("file too large (" + std::to_string(std::uint64_t(end)) + " bytes)");
            return;
        }
        auto size = static_cast<std::size_t>(end);
        if (!progress(0, double(size))) return;
        // Read on a worker, with the decoding: a page of pictures costs the loop nothing.
        auto file = std::make_shared<std::ifstream>(std::move(in));
        Loop::current().workers().submit<Decoded>(
            token_,
            [file, size, path, url = url_] {
                std::vector<std::uint8_t> bytes(size);
                file->seekg(0);
                if (size && !file->read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
                    Decoded d;
                    d.error = "cannot read '" + path + "'";
                    d.unread = true;
                    return d;
                }
                file->close();
                return decode(bytes, url);
            },
            [this, size](Decoded d) {
                if (!d.unread && !progress(double(size), double(size))) return;
                show(std::move(d.picture), std::move(d.package), d.error);
            });
    });
    return true;
}

bool Loader::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    if (!begin(name)) return false;
    std::weak_ptr<int> alive = token_;
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    Loop::current().post([this, alive, data] {
        if (alive.expired()) return;
        if (!progress(double(data->size()), double(data->size()))) return;
        finish(std::move(*data));
    });
    return true;
}

bool Loader::progress(double loaded, double total) {
    std::weak_ptr<int> alive = token_;
    ProgressEvent e(IOEvents::PROGRESS, loaded, total);
    info_.dispatchEvent(e);
    return !alive.expired();
}


void Loader::finish(std::vector<std::uint8_t> bytes) {
    if (bytes.size() > ArtLimits::MAX_FILE_BYTES) {
        fail("too large (" + std::to_string(bytes.size()) + " bytes)");
        return;
    }
    Loop::current().workers().submit<Decoded>(
        token_, [bytes = std::move(bytes), url = url_] { return decode(bytes, url); },
        [this](Decoded d) { show(std::move(d.picture), std::move(d.package), d.error); });
}

void Loader::show(std::shared_ptr<BitmapData> picture, std::shared_ptr<const ArtPackage> pkg, std::string why) {
    std::shared_ptr<DisplayObject> made;
    if (picture) {
        made = std::make_shared<Bitmap>(std::move(picture));
    } else {
        if (!pkg) {
            fail(why);
            return;
        }
        if (!pkg->registerFonts(&why)) {
            fail("bad art package: " + why);
            return;
        }
        made = pkg->root();
        if (!made) {
            fail("bad art package: the root movie could not be made");
            return;
        }
    }
    if (content_) removeChild(content_);
    content_ = made;
    package_ = pkg;
    loading_ = false;
    addChild(made);
    std::weak_ptr<int> alive = token_;
    Event init(Event::INIT);
    info_.dispatchEvent(init);
    if (alive.expired()) return;
    Event complete(Event::COMPLETE);
    info_.dispatchEvent(complete);
}

void Loader::fail(const std::string& message) {
    loading_ = false;
    error_ = "cannot load '" + url_ + "': " + message;
    ErrorEvent e(IOEvents::IO_ERROR, error_);
    info_.dispatchEvent(e);
}

} // namespace rt
