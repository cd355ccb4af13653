/*
 * Forwards to one backend voice held weakly, so calls do nothing once the backend is gone or the
 * voice has ended.
 */
#include "rt/sound/VoiceSound.h"

#include <algorithm>
#include <cmath>

namespace rt {

void VoiceSound::setVolume(double volume) {
    if (!playing()) return;
    // NaN is handled apart because std::clamp would not turn it into 0.
    if (auto backend = backend_.lock()) backend->setVolume(voice_, std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0));
}

void VoiceSound::stop() {
    if (!playing()) return;
    if (auto backend = backend_.lock()) backend->stop(voice_);
}

bool VoiceSound::playing() const {
    auto backend = backend_.lock();
    return backend && voice_ != 0 && backend->playing(voice_);
}

} // namespace rt
