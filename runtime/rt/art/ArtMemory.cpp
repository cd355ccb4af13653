/*
 * Counts decoded pixels against a limit: reserve() adds to the live count, a Reservation's
 * destructor takes the same number off again, and hold() binds a reservation to pixels so that
 * both are let go with the last copy of its result.
 */
#include "rt/art/ArtMemory.h"

#include "rt/core/RuntimeContext.h"
#include "rt/display/BitmapData.h"

namespace rt {

ArtMemory& ArtMemory::instance() { return RuntimeContext::current("ArtMemory::instance()").artMemory(); }

ArtMemory::Reservation::~Reservation() { memory_->live_.fetch_sub(pixels_); }

std::shared_ptr<ArtMemory::Reservation> ArtMemory::reserve(std::int64_t pixels, std::string* error) {
    if (pixels < 0) pixels = 0;
    std::int64_t live = live_.load();
    while (true) {
        std::int64_t cap = limit_.load();
        // Compared by subtraction, so a huge request does not overflow a sum: with a cap of 100
        // and 90 live, 20 > 10 is refused.
        if (pixels > cap - live) {
            if (error)
                *error = "not enough memory for art: " + std::to_string(pixels) + " more decoded pixels with " +
                         std::to_string(live) + " already in use, at most " + std::to_string(cap);
            return nullptr;
        }
        // A failed exchange reloads live, and the check runs again on it.
        if (live_.compare_exchange_weak(live, live + pixels)) break;
    }
    return std::make_shared<Reservation>(shared_from_this(), pixels);
}

std::shared_ptr<BitmapData> ArtMemory::hold(std::shared_ptr<BitmapData> data, std::shared_ptr<Reservation> reservation) {
    if (!data || !reservation) return data;
    struct Held {
        std::shared_ptr<Reservation> reservation; // let go after the pixels
        std::shared_ptr<BitmapData> data;
    };
    auto held = std::make_shared<Held>(Held{std::move(reservation), std::move(data)});
    BitmapData* raw = held->data.get();
    return std::shared_ptr<BitmapData>(std::move(held), raw);
}

} // namespace rt
