// libFuzzer entry: reads arbitrary bytes as an art package and, when they
// are accepted, makes an instance of every symbol and walks each clip
// through all of its frames, so that what validation lets through is
// exercised by the timeline as well.
#include "art/ArtPackage.h"
#include "display/MovieClip.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void exercise(rt::MovieClip& clip) {
    int total = clip.totalFrames();
    // Bounded: long timelines are sampled, not played frame by frame.
    int step = total > 64 ? total / 64 : 1;
    for (int f = 1; f <= total; f += step) clip.gotoAndPlay(f);
    for (int i = 0; i < 8; ++i) clip.advanceFrame();
    if (!clip.currentLabel().empty()) clip.gotoAndStop(clip.currentLabel());
}

} // namespace

// fontconfig's process-lifetime configuration (freed only by FcFini) is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto pkg = rt::ArtPackage::parse(data, size, "fuzz", &error);
    if (!pkg) return 0;
    for (auto& name : pkg->symbolNames()) {
        auto obj = pkg->instantiate(name);
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj)) exercise(*clip);
    }
    if (auto root = pkg->root()) exercise(*root);
    return 0;
}
