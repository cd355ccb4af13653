#pragma once
// Loads an art package from a file or from bytes in memory, on the loop:
// nothing happens inside load() itself. The file is read, the package read
// and its images decoded on the loop's worker pool (inline under a
// ManualClock). Events, in order:
//   PROGRESS (IOEvents::PROGRESS, a ProgressEvent; at least one, and one
//             for each CHUNK_BYTES of a file),
//   INIT      once the root movie exists, before it is first shown
//             (a listener may stop it or move it to a frame),
//   COMPLETE  right after INIT;
// or IO_ERROR (an ErrorEvent with the reason) in place of INIT and COMPLETE.
// Callbacks still pending when the loader is destroyed, or when load() is
// called again, are dropped.
//
// This is the program's one road from bytes to art: rt::Loader fetches or
// names its bytes and hands them to an ArtLoader of its own, which then
// takes pictures as well as packages and speaks in the Loader's words.
#include "rt/core/EventDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class ArtPackage;
class DisplayObject;
class MovieClip;

class ArtLoader : public EventDispatcher {
public:
    ArtLoader();
    ~ArtLoader() override;

    // False (with error()) only when there is no loop to run on.
    bool load(const std::string& path);
    bool loadBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    // Drops a load in progress; what was loaded before stays.
    void close();

    bool loading() const { return loading_; }
    // The root movie and its package, once COMPLETE has come.
    std::shared_ptr<MovieClip> content() const { return content_; }
    std::shared_ptr<const ArtPackage> package() const { return package_; }
    const std::string& url() const { return url_; }
    const std::string& error() const { return error_; }
    double bytesLoaded() const { return loaded_; }
    double bytesTotal() const { return total_; }

    // Bytes read per job when reading a file.
    static constexpr std::size_t CHUNK_BYTES = 1u << 20;

private:
    friend class Loader;

    // Package: this class's own use. Address: a Loader's, where a picture
    // (PNG, JPEG) becomes a Bitmap, errors read "cannot load '<url>': ...",
    // and what is made goes to `shown` instead of being kept here.
    enum class Kind { Package, Address };
    using Shown = std::function<void(std::shared_ptr<DisplayObject> made, std::shared_ptr<const ArtPackage> pkg)>;
    ArtLoader(Kind kind, Shown shown);

    // Bytes from elsewhere (a download): on a later turn of the loop the
    // source is called; it reports progress any number of times and ends
    // with done once, now or later, on the loop's thread.
    using SourceProgress = std::function<void(double loaded, double total)>;
    using SourceDone = std::function<void(bool ok, std::vector<std::uint8_t> bytes, std::string error)>;
    using Source = std::function<void(SourceProgress progress, SourceDone done)>;
    bool loadFrom(const std::string& url, Source source);
    // The file at `path`, known as `url`.
    bool loadFile(const std::string& url, const std::string& path);

    struct FileRead;
    struct Decoded;
    bool start(const std::string& url);
    // Reads the next chunk on the loop's workers; the last one is decoded there too.
    void readChunk(const std::shared_ptr<FileRead>& read);
    // Hands the bytes to the loop's workers to decode; ready() takes the result on the loop.
    void finish(std::vector<std::uint8_t> bytes);
    static Decoded decode(const std::vector<std::uint8_t>& bytes, const std::string& url, bool pictures);
    void ready(Decoded decoded);
    // "art package '<url>': <message>", or "cannot load '<url>': <message>" for a Loader.
    std::string worded(const std::string& message) const;
    void fail(const std::string& message);
    // False when a listener dropped this loader (or restarted it) meanwhile.
    bool progress(double loaded, double total);

    Kind kind_ = Kind::Package;
    Shown shown_;
    std::shared_ptr<int> token_;
    bool loading_ = false;
    std::string url_;
    std::string error_;
    double loaded_ = 0, total_ = 0;
    std::shared_ptr<MovieClip> content_;
    std::shared_ptr<const ArtPackage> package_;
};

} // namespace rt
