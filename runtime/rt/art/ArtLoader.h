#pragma once
// Loads an art package from a file or from bytes in memory, on the loop:
// nothing happens inside load() itself. The package is read and its images
// decoded on the loop's worker pool (inline under a ManualClock). Events, in
// order:
//   PROGRESS (IOEvents::PROGRESS, a ProgressEvent; at least one),
//   INIT      once the root movie exists, before it is first shown
//             (a listener may stop it or move it to a frame),
//   COMPLETE  right after INIT;
// or IO_ERROR (an ErrorEvent with the reason) in place of INIT and COMPLETE.
// Callbacks still pending when the loader is destroyed, or when load() is
// called again, are dropped.
#include "rt/core/EventDispatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class ArtPackage;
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

    // Bytes read per turn of the loop when reading a file.
    static constexpr std::size_t CHUNK_BYTES = 1u << 20;

private:
    struct FileRead;
    bool start(const std::string& url);
    void readChunk(const std::shared_ptr<FileRead>& read);
    // Hands the bytes to the loop's workers to read; ready() takes the result on the loop.
    void finish(std::vector<std::uint8_t> bytes);
    void ready(std::shared_ptr<const ArtPackage> pkg, std::string why);
    void fail(const std::string& message);
    // False when a listener dropped this loader (or restarted it) meanwhile.
    bool progress(double loaded, double total);

    std::shared_ptr<int> token_;
    bool loading_ = false;
    std::string url_;
    std::string error_;
    double loaded_ = 0, total_ = 0;
    std::shared_ptr<MovieClip> content_;
    std::shared_ptr<const ArtPackage> package_;
};

} // namespace rt
