#pragma once
// The account of decoded art pixels alive in the process: every bitmap of an
// art package and every picture a Loader shows holds a reservation for its
// pixels (4 bytes each) from before it is decoded until the last reference
// to its pixels goes. A decode that would take the total past the limit is
// refused with the reason, before any pixel memory is taken.
//
// Process-wide, as the memory it counts is. Thread-safe: packages are read on
// worker threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class BitmapData;

class ArtMemory {
public:
    // 64 Mi pixels: 256 MiB of decoded art at once.
    static constexpr std::int64_t DEFAULT_LIMIT = std::int64_t(1) << 26;

    static ArtMemory& instance();

    // Pixels held until it is destroyed.
    class Reservation {
    public:
        Reservation(ArtMemory& memory, std::int64_t pixels) : memory_(memory), pixels_(pixels) {}
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        std::int64_t pixels() const { return pixels_; }

    private:
        ArtMemory& memory_;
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
    ArtMemory() = default;
    std::atomic<std::int64_t> live_{0};
    std::atomic<std::int64_t> limit_{DEFAULT_LIMIT};
};

} // namespace rt
