#include "rt/art/ArtLoader.h"

#include "rt/art/ArtLimits.h"
#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "rt/core/WorkerPool.h"
#include "rt/display/MovieClip.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rt {

struct ArtLoader::FileRead {
    std::ifstream in;
    std::vector<std::uint8_t> bytes;
    std::size_t total = 0;
};

ArtLoader::ArtLoader() = default;
ArtLoader::~ArtLoader() = default;

bool ArtLoader::start(const std::string& url) {
    close();
    url_ = url;
    error_.clear();
    loaded_ = total_ = 0;
    if (!Loop::currentOrNull()) {
        error_ = "art package '" + url + "': no loop to load on";
        return false;
    }
    token_ = std::make_shared<int>(0);
    loading_ = true;
    return true;
}

void ArtLoader::close() {
    token_.reset();
    loading_ = false;
}

bool ArtLoader::load(const std::string& path) {
    if (!start(path)) return false;
    std::weak_ptr<int> alive = token_;
    Loop::current().post([this, alive, path] {
        if (alive.expired()) return;
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
            fail("'" + path + "' is not a file");
            return;
        }
        auto read = std::make_shared<FileRead>();
        read->in.open(path, std::ios::binary | std::ios::ate);
        if (!read->in) {
            int err = errno;
            fail("cannot open '" + path + "': " + (err ? std::strerror(err) : "unreadable"));
            return;
        }
        auto end = read->in.tellg();
        if (end < 0) {
            fail("cannot read '" + path + "'");
            return;
        }
        if (std::uint64_t(end) > ArtLimits::MAX_FILE_BYTES) {
            fail("package too large (" + std::to_string(std::uint64_t(end)) + " bytes, at most " +
                 std::to_string(ArtLimits::MAX_FILE_BYTES) + ")");
            return;
        }
        read->total = std::size_t(end);
        read->in.seekg(0);
        read->bytes.reserve(read->total);
        if (!progress(0, double(read->total))) return;
        readChunk(read);
    });
    return true;
}

void ArtLoader::readChunk(const std::shared_ptr<FileRead>& read) {
    std::size_t want = std::min(CHUNK_BYTES, read->total - read->bytes.size());
    std::size_t at = read->bytes.size();
    read->bytes.resize(at + want);
    if (want && !read->in.read(reinterpret_cast<char*>(read->bytes.data() + at), std::streamsize(want))) {
        fail("cannot read '" + url_ + "' (the file was cut short)");
        return;
    }
    if (!progress(double(read->bytes.size()), double(read->total))) return;
    std::weak_ptr<int> alive = token_;
    if (read->bytes.size() < read->total) {
        Loop::current().post([this, alive, read] {
            if (!alive.expired()) readChunk(read);
        });
    } else {
        read->in.close();
        Loop::current().post([this, alive, read] {
            if (!alive.expired()) finish(std::move(read->bytes));
        });
    }
}

bool ArtLoader::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    if (!start(name)) return false;
    std::weak_ptr<int> alive = token_;
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    Loop::current().post([this, alive, data] {
        if (alive.expired()) return;
        if (!progress(double(data->size()), double(data->size()))) return;
        finish(std::move(*data));
    });
    return true;
}

bool ArtLoader::progress(double loaded, double total) {
    std::weak_ptr<int> alive = token_;
    loaded_ = loaded;
    total_ = total;
    ProgressEvent e(IOEvents::PROGRESS, loaded, total);
    dispatchEvent(e);
    return !alive.expired();
}

namespace {
struct Parsed {
    std::shared_ptr<const ArtPackage> package;
    std::string error;
};
} // namespace

void ArtLoader::finish(std::vector<std::uint8_t> bytes) {
    // Reading and decoding run on a worker; fonts, the root movie and the
    // events come back here, on the loop.
    Loop::current().workers().submit<Parsed>(
        token_,
        [bytes = std::move(bytes), name = url_] {
            Parsed p;
            p.package = ArtPackage::parse(bytes, name, &p.error);
            return p;
        },
        [this](Parsed parsed) { ready(std::move(parsed.package), parsed.error); });
}

void ArtLoader::ready(std::shared_ptr<const ArtPackage> pkg, std::string why) {
    if (!pkg) {
        fail(why);
        return;
    }
    if (!pkg->registerFonts(&why)) {
        fail(why);
        return;
    }
    auto root = pkg->root();
    if (!root) {
        fail("the root movie could not be made");
        return;
    }
    package_ = pkg;
    content_ = root;
    loading_ = false;
    std::weak_ptr<int> alive = token_;
    Event init(Event::INIT);
    dispatchEvent(init);
    if (alive.expired()) return;
    Event complete(Event::COMPLETE);
    dispatchEvent(complete);
}

void ArtLoader::fail(const std::string& message) {
    loading_ = false;
    error_ = "art package '" + url_ + "': " + message;
    ErrorEvent e(IOEvents::IO_ERROR, error_);
    dispatchEvent(e);
}

} // namespace rt
