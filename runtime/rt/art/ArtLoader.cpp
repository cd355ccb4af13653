/*
 * Loads a picture or an art package from a file, a byte array or a source callback. Reading and
 * decoding run as worker jobs, while display objects, state changes and events stay on the loop.
 * Each load has its own token; closing or starting again drops it, and steps on the loop that find
 * theirs expired stop silently. A listener may close the loader from inside an event, so the token
 * is tested again after a dispatch before the load goes on.
 */
#include "rt/art/ArtLoader.h"

#include "rt/art/ArtLimits.h"
#include "rt/art/ArtMemory.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/ImageProbe.h"
#include "rt/core/Loop.h"
#include "rt/core/WorkerPool.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rt {

// A file being read, one chunk a job; each job runs after the previous one
// was delivered, so no two threads touch it at once.
struct ArtLoader::FileRead {
    std::ifstream in;
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::size_t total = 0;
    std::size_t read = 0;
};

struct ArtLoader::Decoded {
    std::shared_ptr<BitmapData> picture;
    std::shared_ptr<const ArtPackage> package;
    std::string error;
    bool unread = false; // the file could not be read to its end
    bool more = false;   // the file has more chunks to read
};

namespace {

// What a package's errors start with: nothing for the art loader's own use,
// "bad art package: " where pictures may come instead.
std::string packageError(bool pictures) { return pictures ? "bad art package: " : ""; }

} // namespace

// On a worker: a picture (counted against the art in memory from its header
// on) where pictures are taken, else a package.
ArtLoader::Decoded ArtLoader::decode(const std::vector<std::uint8_t>& bytes, const std::string& url, bool pictures) {
    Decoded d;
    std::string why;
    // Bytes that are no known image kind fall through to the package parser, so where pictures are
    // taken their error begins with "bad art package: ".
    if (pictures && ImageProbe::kindOf(bytes.data(), bytes.size()) != ImageProbe::Kind::Unknown) {
        auto size = ImageProbe::sizeOf(bytes.data(), bytes.size());
        std::shared_ptr<ArtMemory::Reservation> reservation;
        if (size && size->width > 0 && size->height > 0) {
            // Reserved before decoding, so a large picture is refused on its header alone. A 3000
            // by 2000 header asks for 6,000,000 pixels, multiplied in 64 bits.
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
        // No reservation means the header gave no usable size. That test comes first because size
        // may be empty then; a reservation implies that size holds a value.
        if (!reservation || data->width() != size->width || data->height() != size->height) {
            d.error = "bad picture: the header and the image disagree on its size";
            return d;
        }
        d.picture = ArtMemory::hold(std::move(data), std::move(reservation));
        return d;
    }
    d.package = ArtPackage::parse(bytes, url, &why);
    if (!d.package) d.error = packageError(pictures) + why;
    return d;
}

ArtLoader::ArtLoader() = default;
ArtLoader::ArtLoader(Kind kind, Shown shown) : kind_(kind), shown_(std::move(shown)) {}
ArtLoader::~ArtLoader() = default;

// Ends the load in progress before setting up the new one. Without a loop it returns false with
// the error text set and no event, since there is nothing to deliver one later.
bool ArtLoader::start(const std::string& url) {
    close();
    url_ = url;
    error_.clear();
    loaded_ = total_ = 0;
    if (!Loop::currentOrNull()) {
        error_ = worded("no loop to load on");
        return false;
    }
    token_ = std::make_shared<int>(0);
    loading_ = true;
    return true;
}

// Work already on a worker is not interrupted here; its result is of no use once the token is
// gone. The error text and earlier content are left as they are.
void ArtLoader::close() {
    token_.reset();
    loading_ = false;
}

bool ArtLoader::load(const std::string& path) { return loadFile(path, path); }

// Copies of the callback share one buffer through the pointer. The bytes are moved out when it
// runs, so it can serve a single call.
bool ArtLoader::loadBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    return loadFrom(name, [data](const SourceProgress&, const SourceDone& done) { done(true, std::move(*data), {}); });
}

// A true result only says that the load was queued; later failures arrive as IO_ERROR.
bool ArtLoader::loadFrom(const std::string& url, Source source) {
    if (!start(url)) return false;
    std::weak_ptr<int> alive = token_;
    Loop::current().post([this, alive, source = std::move(source)] {
        if (alive.expired()) return;
        source(
            [this, alive](double loaded, double total) {
                if (!alive.expired()) progress(loaded, total);
            },
            [this, alive](bool ok, std::vector<std::uint8_t> bytes, const std::string& error) {
                if (alive.expired()) return;
                if (!ok) {
                    fail(error);
                    return;
                }
                // The sizes are read before the bytes are moved on. A false result means a
                // listener ended this load, so nothing may follow.
                if (!progress(double(bytes.size()), double(bytes.size()))) return;
                finish(std::move(bytes));
            });
    });
    return true;
}

bool ArtLoader::loadFile(const std::string& url, const std::string& path) {
    if (!start(url)) return false;
    std::weak_ptr<int> alive = token_;
    Loop::current().post([this, alive, path] {
        if (alive.expired()) return;
        // Opened here, so that a missing file is told from the loop; read on the workers.
        std::error_code ec;
        // A directory can open as a stream on some systems, so it is refused by type first. A
        // missing path passes this test and gets its reason from the failed open below.
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
            fail("'" + path + "' is not a file");
            return;
        }
        auto read = std::make_shared<FileRead>();
        read->path = path;
        // Opening at the end lets tellg give the size; the seek back to 0 further down is needed
        // before the first chunk is read.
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
        std::uint64_t size = std::uint64_t(end);
        if (size > ArtLimits::MAX_FILE_BYTES) {
            if (kind_ == Kind::Address)
                fail("file too large (" + std::to_string(size) + " bytes)");
            else
                fail("package too large (" + std::to_string(size) + " bytes, at most " +
                     std::to_string(ArtLimits::MAX_FILE_BYTES) + ")");
            return;
        }
        read->total = std::size_t(size);
        read->in.seekg(0);
        if (!progress(0, double(read->total))) return;
        readChunk(read);
    });
    return true;
}

// Reads one chunk, reports it on the loop, then queues the next, so progress events come between
// chunks. A file of two and a half chunks takes three jobs, and the last of them also decodes.
void ArtLoader::readChunk(const std::shared_ptr<FileRead>& read) {
    Loop::current().workers().submit<Decoded>(
        token_,
        [read, url = url_, pictures = kind_ == Kind::Address] {
            Decoded d;
            // Reserved whole by the first job, so later resizes do not copy what was already read.
            if (read->bytes.capacity() < read->total) read->bytes.reserve(read->total);
            // An empty file gives 0 here, skips the read and goes straight to decoding with no
            // bytes.
            std::size_t want = std::min(CHUNK_BYTES, read->total - read->read);
            read->bytes.resize(read->read + want);
            if (want && !read->in.read(reinterpret_cast<char*>(read->bytes.data() + read->read), std::streamsize(want))) {
                d.unread = true;
                return d;
            }
            read->read += want;
            if (read->read < read->total) {
                d.more = true;
                return d;
            }
            read->in.close();
            // Moved to a local so that the file's bytes are freed when this job ends, although the
            // delivery callback still holds the FileRead for its counters.
            auto bytes = std::move(read->bytes);
            return decode(bytes, url, pictures);
        },
        [this, read](Decoded d) {
            if (d.unread) {
                if (kind_ == Kind::Address)
                    fail("cannot read '" + read->path + "'");
                else
                    fail("cannot read '" + read->path + "' (the file was cut short)");
                return;
            }
            if (!progress(double(read->read), double(read->total))) return;
            if (d.more)
                readChunk(read);
            else
                ready(std::move(d));
        });
}

// Decodes bytes that a source delivered. File loads check their size before reading and do not
// come through here.
void ArtLoader::finish(std::vector<std::uint8_t> bytes) {
    if (kind_ == Kind::Address && bytes.size() > ArtLimits::MAX_FILE_BYTES) {
        fail("too large (" + std::to_string(bytes.size()) + " bytes)");
        return;
    }
    Loop::current().workers().submit<Decoded>(
        token_,
        [bytes = std::move(bytes), url = url_, pictures = kind_ == Kind::Address] {
            return decode(bytes, url, pictures);
        },
        [this](Decoded d) { ready(std::move(d)); });
}

// Returns false when a listener closed, restarted or destroyed the loader. The token is watched
// through a local, so no member is touched after the dispatch.
bool ArtLoader::progress(double loaded, double total) {
    std::weak_ptr<int> alive = token_;
    loaded_ = loaded;
    total_ = total;
    ProgressEvent e(IOEvents::PROGRESS, loaded, total);
    dispatchEvent(e);
    return !alive.expired();
}

void ArtLoader::ready(Decoded d) {
    // Fonts, the root movie and the events are made here, on the loop.
    std::shared_ptr<DisplayObject> made;
    std::shared_ptr<MovieClip> root;
    if (d.picture) {
        made = std::make_shared<Bitmap>(std::move(d.picture));
    } else {
        if (!d.package) {
            fail(d.error);
            return;
        }
        const std::string wording = packageError(kind_ == Kind::Address);
        std::string why;
        // Fonts are registered before the root is made, and a failure in either step leaves the
        // earlier package and content in place.
        if (!d.package->registerFonts(&why)) {
            fail(wording + why);
            return;
        }
        root = d.package->root();
        if (!root) {
            fail(wording + "the root movie could not be made");
            return;
        }
        made = root;
    }
    // Cleared before any callback, so a listener already sees the load as finished and may start
    // another.
    loading_ = false;
    std::weak_ptr<int> alive = token_;
    // With a callback set, the object and its package are handed over and the loader keeps
    // neither.
    if (shown_) {
        shown_(std::move(made), std::move(d.package));
        if (alive.expired()) return;
    } else {
        package_ = std::move(d.package);
        content_ = std::move(root);
    }
    Event init(Event::INIT);
    dispatchEvent(init);
    if (alive.expired()) return;
    Event complete(Event::COMPLETE);
    dispatchEvent(complete);
}

// For Kind::Address, url "a.png" and message "too large (9 bytes)" give "cannot load 'a.png': too
// large (9 bytes)".
std::string ArtLoader::worded(const std::string& message) const {
    return (kind_ == Kind::Address ? "cannot load '" : "art package '") + url_ + "': " + message;
}

// State is set before the dispatch so that listeners can read it. Callers return straight after
// this, because a listener may have destroyed the loader.
void ArtLoader::fail(const std::string& message) {
    loading_ = false;
    error_ = worded(message);
    ErrorEvent e(IOEvents::IO_ERROR, error_);
    dispatchEvent(e);
}

} // namespace rt
