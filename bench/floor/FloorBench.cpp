// A boutique floor of 300 placed decor views drawn as a frame draws them.
// BM_FloorViews: the room (its six decor layers holding the views) drawn by
// the renderer into an 804 x 555 picture. BM_CairoDirect: the same pieces,
// in the same order, drawn from their packages' shape lists with Cairo
// straight into the same kind of picture: each piece's place, scale and
// centring as a matrix, each fill its path and colour. The pieces are the
// server's generated decor (a wall, a floor covering, and rugs, mirrors,
// lights, chairs, tables, plants and accents at mixed places and scales, a
// third of them mirrored). Same loop, same run; seven interleaved rounds of
// each, compared by their medians; the two pictures must be the same.
#include "bench/common/InterleavedMedians.h"
#include "bench/floor/FloorScene.h"
#include "rt/core/RuntimeContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>

namespace {

using floorbench::kDecorFolder;
using floorbench::kH;
using floorbench::kPieces;
using floorbench::kW;
using floorbench::World;

World* theWorld = nullptr;

void BM_FloorViews(benchmark::State& state) {
    for (auto _ : state) {
        theWorld->drawTree();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(theWorld->treeSurface));
    }
}
BENCHMARK(BM_FloorViews)->Unit(benchmark::kMicrosecond);

void BM_CairoDirect(benchmark::State& state) {
    for (auto _ : state) {
        theWorld->drawDirect();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(theWorld->directSurface));
    }
}
BENCHMARK(BM_CairoDirect)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    auto w = std::make_unique<World>();
    theWorld = w.get();
    if (!w->ready) {
        std::printf("the server's decor art is missing or unreadable in %s\n", kDecorFolder.c_str());
        return 1;
    }
    long diff = w->differences();
    if (diff != 0) {
        std::printf("the two roads do not give the same picture: %ld pixels differ\n", diff);
        cairo_surface_write_to_png(w->treeSurface, "/tmp/bench_floor_views.png");
        cairo_surface_write_to_png(w->directSurface, "/tmp/bench_floor_direct.png");
        std::printf("written: /tmp/bench_floor_views.png, /tmp/bench_floor_direct.png\n");
        return 1;
    }
    std::printf("%d views, the same %d x %d pixels on both roads\n", kPieces, kW, kH);
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    int rc = svbench::compare(collector, "BM_FloorViews", "BM_CairoDirect", 1.5, " (one frame of the floor)");
    theWorld = nullptr;
    return rc;
}
