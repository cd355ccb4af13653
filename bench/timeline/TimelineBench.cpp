// 500 clips of 24 frames, each frame placing 8 children: 6 that stay over the
// whole timeline, 2 that change every 4 frames. Each clip also holds a child
// added by code at index 0 (a background) and one on top. One iteration is
// one frame tick of all 500 clips, played; a second case jumps every clip to
// a random frame instead.
#include "rt/core/RuntimeContext.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::shared_ptr<rt::Timeline> makeTimeline() {
    auto tl = std::make_shared<rt::Timeline>();
    tl->frames.resize(24);
    for (int f = 0; f < 24; ++f) {
        auto& kids = tl->frames[std::size_t(f)].children;
        for (int k = 0; k < 8; ++k) {
            rt::FramePlacement p;
            bool changing = k >= 6;
            p.key = changing ? "c" + std::to_string(k) + "_" + std::to_string(f / 4) : "s" + std::to_string(k);
            p.name = p.key;
            p.matrix = rt::Matrix::translation(k * 3.0 + (changing ? f : 0), 0);
            p.create = [] { return std::make_shared<rt::Sprite>(); };
            kids.push_back(std::move(p));
        }
    }
    return tl;
}

std::vector<std::shared_ptr<rt::MovieClip>> makeClips(const std::shared_ptr<rt::Timeline>& tl) {
    std::vector<std::shared_ptr<rt::MovieClip>> clips;
    for (int i = 0; i < 500; ++i) {
        auto clip = std::make_shared<rt::MovieClip>(tl);
        clip->addChildAt(std::make_shared<rt::Sprite>(), 0);
        clip->addChild(std::make_shared<rt::Sprite>());
        clips.push_back(std::move(clip));
    }
    return clips;
}

void BM_TimelinesPlayed(benchmark::State& state) {
    auto tl = makeTimeline();
    auto clips = makeClips(tl);
    int frame = 1;
    for (auto _ : state) {
        frame = frame % 24 + 1;
        for (auto& c : clips) c->gotoAndPlay(frame);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

void BM_TimelinesJumped(benchmark::State& state) {
    auto tl = makeTimeline();
    auto clips = makeClips(tl);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(1, 24);
    for (auto _ : state)
        for (auto& c : clips) c->gotoAndStop(any(random));
    state.SetItemsProcessed(state.iterations() * 500);
}

} // namespace

BENCHMARK(BM_TimelinesPlayed)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TimelinesJumped)->Unit(benchmark::kMillisecond)->MinTime(1.0);
int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
