#pragma once
// The account of decoded art pixels alive in the process: every bitmap of an
// art package and every picture a Loader shows holds a reservation for its
// pixels (4 bytes each) from before it is decoded until the last reference
// to its pixels goes. A decode that would take the total past the limit is
// refused with the reason, before any pixel memory is taken.
//
// One account per runtime context (instance() is the current context's; the
// program has one, each test its own). A reservation keeps its account alive,
// so pixels may outlive the context. Thread-safe: packages are read on worker
// threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class BitmapData;

class RuntimeContext;

class ArtMemory : public std::enable_shared_from_this<ArtMemory> {
public:
    // 64 Mi pixels: 256 MiB of decoded art at once.
    static constexpr std::int64_t DEFAULT_LIMIT = std::int64_t(1) << 26;

    // The current runtime context's account (aborts without one).
    static ArtMemory& instance();

    // Pixels held until it is destroyed.
    class Reservation {
    public:
        Reservation(std::shared_ptr<ArtMemory> memory, std::int64_t pixels)
            : memory_(std::move(memory)), pixels_(pixels) {}
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        std::int64_t pixels() const { return pixels_; }

    private:
        std::shared_ptr<ArtMemory> memory_;
        std::int64_t pixels_;
    };

    // nullptr, with the reason in *error, when `pixels` more would pass the limit.
    std::shared_ptr<Reservation> reserve(std::int64_t pixels, std::string* error = nullptr);
    // The same pixels, kept counted for as long as any copy of the result lives.
    static std::shared_ptr<BitmapData> hold(std::shared_ptr<BitmapData> data, std::shared_ptr<Reservation> reservation);

    std::int64_t livePixels() const { return live_.load(); }
    std::int64_t limit() const { return limit_.load(); }
    // Tests and the executable's settings; does not touch what is alive.
    void setLimit(std::int64_t pixels) { limit_.store(pixels); }

private:
    friend class RuntimeContext;
    ArtMemory() = default;
    std::atomic<std::int64_t> live_{0};
    std::atomic<std::int64_t> limit_{DEFAULT_LIMIT};
};

} // namespace rt
