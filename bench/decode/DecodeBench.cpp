// Frame times while pictures decode. A 1104x690 stage of 500 display
// objects (masked containers in masked containers, shapes, 50 text fields,
// 10 bitmaps), every one moved on every frame, is drawn on each tick of a
// real loop that runs frames back to back. Three phases, each repeated:
//   idle     frames only;
//   workers  50 PNGs of 800x550 loaded from files through rt::Loader, which
//            decodes on the loop's worker pool;
//   loop     the same 50 files read and decoded on the loop, in posted
//            tasks, as loading did before the pool.
// A frame's time is from the start of one frame's drawing to the start of
// the next, so whatever the loop does between frames counts. Prints the
// worst and the median frame of each phase; exits 2 when the workers'
// worst frame (median over the repetitions) is over 1.5 times the idle one.
#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/core/WorkerPool.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/render/Renderer.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace rt;

namespace {

// The picture size and count set how much decoding one phase holds: 50 pictures of 800 x 550 are
// 22 million pixels.
constexpr int kPictures = 50, kPictureW = 800, kPictureH = 550;
// Must stay above zero, since medianOf reads an element without checking; an odd number gives a
// true middle value.
constexpr int kRepetitions = 5;

// Read from the steady clock, so a change of the system time cannot bend an interval; only
// differences between two readings mean anything.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// 500 objects: 20 groups of a masked container (its mask, 9 shapes, a masked
// nested container with its mask and 9 shapes), 50 text fields, 10 bitmaps.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<DisplayObjectPtr> moving;
    // Rest positions, index for index with `moving`: entry i of all three belongs to one object,
    // so they may only grow together, through `keep`.
    std::vector<double> baseX, baseY;
    // The text fields that get a new string on each frame, beside being moved.
    std::vector<std::shared_ptr<TextField>> changing;
    // Counted by hand wherever an object is made: 24 per group (480), 10 bitmaps and 10 extra
    // texts give 500. New kinds of object need their own increment.
    int objects = 0;

    Scene() {
        // The fixed seed makes the scene the same on each run of one build. Everything random
        // draws from this one generator, so adding or moving a draw changes all that follows it.
        std::mt19937 rng(20240611);
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        // Takes the object's present position as its rest point, so it has to be called after setX
        // and setY; otherwise animate would circle the object around the wrong place.
        auto keep = [&](const DisplayObjectPtr& o) {
            moving.push_back(o);
            baseX.push_back(o->x());
            baseY.push_back(o->y());
        };
        // The mask is a filled rectangle that is both a child of the sprite and its mask, so it
        // sits in the sprite's own coordinates and moves with it.
        auto maskOf = [&](Sprite& s, double w, double h) {
            auto m = std::make_shared<Shape>();
            m->graphics().beginFill(0);
            m->graphics().drawRect(0, 0, w, h);
            s.addChild(m);
            s.setMask(m);
            ++objects;
        };
        auto shapes = [&](Sprite& parent, double w, double h) {
            for (int i = 0; i < 9; ++i) {
                auto sh = std::make_shared<Shape>();
                auto& g = sh->graphics();
                std::uint32_t c = std::uint32_t(rng() & 0xFFFFFF);
                // Nine shapes over four kinds come out as three rectangles, two circles, two
                // rounded rectangles and two open line paths.
                switch (i % 4) {
                case 0: g.beginFill(c); g.drawRect(0, 0, uni(8, 50), uni(8, 50)); break;
                case 1: g.beginFill(c); g.drawCircle(0, 0, uni(4, 25)); break;
                case 2: g.beginFill(c); g.drawRoundRect(0, 0, uni(8, 50), uni(8, 50), 8, 8); break;
                default: g.lineStyle(uni(1, 4), c); g.moveTo(0, 0); g.lineTo(uni(8, 50), 20); g.lineTo(0, 40); break;
                }
                g.endFill();
                // Positions start at -10 and reach the far edge, and the shapes are turned as
                // well, so some of them can cross the mask's border and be cut by it.
                sh->setX(uni(-10, w));
                sh->setY(uni(-10, h));
                sh->setRotation(uni(-170, 170));
                parent.addChild(sh);
                keep(sh);
                ++objects;
            }
        };
        std::vector<std::shared_ptr<Sprite>> groups;
        const char* fonts[] = {"Arial", "Times New Roman", "Courier New", "frankfurter", "gill_sans_light"};
        int texts = 0;
        for (int g = 0; g < 20; ++g) {
            auto top = std::make_shared<Sprite>();
            // Groups fill a grid of five columns and four rows: group 7 is column 2, row 1, and
            // lands at x 450, y 180.
            top->setX(10 + (g % 5) * 220);
            top->setY(10 + (g / 5) * 170);
            stage->addChild(top);
            ++objects;
            maskOf(*top, 200, 155);
            shapes(*top, 200, 150);
            auto nested = std::make_shared<Sprite>();
            nested->setX(40);
            nested->setY(30);
            top->addChild(nested);
            keep(nested);
            ++objects;
            maskOf(*nested, 120, 90);
            shapes(*nested, 120, 90);
            groups.push_back(top);
            // The first label of a group goes into the outer container, the second into the nested
            // one. `texts` runs on across groups, so it is 40 when the group loop ends.
            for (int t = 0; t < 2; ++t, ++texts) {
                auto tf = std::make_shared<TextField>();
                TextFormat f;
                // Five fonts and four sizes (12, 16, 20, 24) cycle at different lengths, so a font
                // and size pair comes back only after 20 labels.
                f.font = fonts[texts % 5];
                f.size = 12 + (texts % 4) * 4;
                f.color = std::uint32_t(rng() & 0xFFFFFF);
                tf->setDefaultTextFormat(f);
                tf->setAutoSize(AutoSize::Left);
                tf->setText("Label " + std::to_string(texts) + " glam");
                tf->setX(uni(0, 120));
                tf->setY(20 + t * 50);
                (t ? *nested : *top).addChild(tf);
                keep(tf);
                // These are the labels of the first five groups.
                if (texts < 10) changing.push_back(tf);
                ++objects;
            }
            // Even groups only, which makes ten bitmaps.
            if (g % 2 == 0) {
                auto data = std::make_shared<BitmapData>(48, 48, true, 0);
                // Alpha runs from 128 to 222 across the bitmap, so no pixel is opaque and each
                // must be blended. The factors keep every channel within a byte: red and green end
                // at 235, blue at 216 for group 18.
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 48; ++x)
                        data->setPixel32(x, y, (std::uint32_t(128 + x * 2) << 24) | (std::uint32_t(x * 5) << 16) |
                                                   (std::uint32_t(y * 5) << 8) | std::uint32_t(g * 12));
                auto b = std::make_shared<Bitmap>(data, g % 4 == 0);
                b->setX(uni(100, 150));
                b->setY(uni(60, 100));
                top->addChild(b);
                keep(b);
                ++objects;
            }
        }
        // Goes on from 40 to 49, so the ten extra texts fall to groups 0 to 9, one each.
        for (; texts < 50; ++texts) {
            auto tf = std::make_shared<TextField>();
            tf->setText("Extra " + std::to_string(texts));
            tf->setX(uni(0, 100));
            tf->setY(uni(100, 140));
            groups[std::size_t(texts % 20)]->addChild(tf);
            keep(tf);
            ++objects;
        }
    }

    // Puts each object on a circle of radius 6 around its rest point, a turn taking about 126
    // frames. The place is worked out from the base, not from the last position, so no error
    // builds up; adding the index to the angle keeps neighbours out of step.
    void animate(int frame) {
        for (std::size_t i = 0; i < moving.size(); ++i) {
            double ph = frame * 0.05 + double(i);
            moving[i]->setX(baseX[i] + 6 * std::sin(ph));
            moving[i]->setY(baseY[i] + 6 * std::cos(ph));
        }
        // The number differs from one frame to the next, so the text really changes: field 3 at
        // frame 1000 reads "Score 3003".
        for (std::size_t i = 0; i < changing.size(); ++i)
            changing[i]->setText("Score " + std::to_string(int(i) * 1000 + frame % 997));
    }
};

// Photo-like pictures: a gradient with noise, so the PNGs are neither flat
// nor pure noise.
std::vector<std::string> writePictures(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    // A fixed seed again, so the decoding work is the same from run to run.
    std::mt19937 rng(5);
    for (int i = 0; i < kPictures; ++i) {
        BitmapData b(kPictureW, kPictureH, true, 0);
        for (int y = 0; y < kPictureH; ++y)
            for (int x = 0; x < kPictureW; ++x) {
                // One draw serves the whole pixel: bits 0 to 4 are red's noise, 5 to 9 green's, 10
                // to 14 blue's.
                std::uint32_t n = rng();
                // The exclusive or touches only the low five bits, so the value cannot leave its
                // byte: at x 400 the gradient gives 127, and the noise leaves it between 96 and
                // 127.
                std::uint32_t r = std::uint32_t((x * 255) / kPictureW) ^ (n & 0x1F);
                std::uint32_t g = std::uint32_t((y * 255) / kPictureH) ^ ((n >> 5) & 0x1F);
                // The picture's index shifts the blue gradient, so the files differ in more than
                // their noise.
                std::uint32_t bl = std::uint32_t((i * 5 + x + y) & 0xFF) ^ ((n >> 10) & 0x1F);
                b.setPixel32(x, y, 0xFF000000u | (r << 16) | (g << 8) | bl);
            }
        auto path = (dir / ("picture" + std::to_string(i) + ".png")).string();
        if (!b.writePNG(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        paths.push_back(path);
    }
    return paths;
}

// Times in milliseconds. `frames` counts intervals, one fewer than the frame starts recorded;
// `loadMs` stays 0 in the idle phase.
struct Phase {
    double worst = 0, median = 0, loadMs = 0;
    int frames = 0;
};

// The values index `names` in main, so the two orders must match.
enum class Mode { Idle, Workers, OnLoop };

// One loop, scene and drawing surface serve all phases, so these differ only in the loading that
// goes on beside the frames. The frame handler holds `this`, so a Bench must stay where it was
// built.
class Bench {
public:
    Bench() : loop_(std::make_shared<RealClock>()) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidthPx, kHeightPx);
        cr_ = cairo_create(surface_);
        loop_.setFrameRate(1000); // back to back: each frame starts once the last is done
        loop_.addFrameHandler(1000, [this] { frame(); });
    }
    ~Bench() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Loop& loop() { return loop_; }
    int objects() const { return scene_.objects; }

    // Records frame starts while the chosen kind of loading goes on, then turns them into
    // intervals. It returns only once every picture has come in, which the callbacks rely on: they
    // hold references to its local variables. A failed load ends the program, as a phase with
    // fewer pictures could not be compared.
    Phase run(Mode mode, const std::vector<std::string>& paths) {
        // Settle first.
        stepFrames(30);
        // Clearing after the settling frames keeps the pause between two phases from counting as a
        // frame.
        times_.clear();
        recording_ = true;
        // The loads start once some frames are on record, from a frame.
        stepFrames(20);
        // Taken before the first load is asked for, so `loadMs` covers queueing as well as reading
        // and decoding.
        double start = nowMs();
        int done = 0;
        // Holds the loaders until the phase is over, past their last event.
        std::vector<std::shared_ptr<Loader>> loaders;
        // Keeps the pictures until the measuring is done, so that freeing them does not fall into
        // a recorded frame.
        std::vector<std::shared_ptr<BitmapData>> decoded;
        if (mode == Mode::Workers) {
            for (auto& p : paths) {
                auto l = std::make_shared<Loader>();
                l->contentLoaderInfo().addEventListener(Event::COMPLETE, [&](Event&) { ++done; });
                l->contentLoaderInfo().addEventListener(IOEvents::IO_ERROR, [&](Event& e) {
                    std::fprintf(stderr, "load failed: %s\n", static_cast<ErrorEvent&>(e).text.c_str());
                    std::exit(1);
                });
                l->load(p);
                loaders.push_back(l);
            }
        } else if (mode == Mode::OnLoop) {
            // One task per picture. The path is copied into the task; `done` and `decoded` are
            // reached by reference.
            for (auto& p : paths)
                loop_.post([&, p] {
                    std::ifstream in(p, std::ios::binary);
                    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    std::string why;
                    auto data = BitmapData::decodeImage(bytes.data(), bytes.size(), &why);
                    if (!data) {
                        std::fprintf(stderr, "decode failed: %s\n", why.c_str());
                        std::exit(1);
                    }
                    decoded.push_back(std::move(data));
                    ++done;
                });
        }
        // With nothing to wait for, the idle phase passes the first test below at once.
        int want = mode == Mode::Idle ? 0 : int(paths.size());
        int framesAfter = 0;
        Phase out;
        // At least 200 frames, and 10 more once every picture is in.
        loop_.runUntil(
            [&] {
                if (done < want) return false;
                // Zero means not yet stamped, so only the first check that finds all pictures in
                // sets the time.
                if (out.loadMs == 0 && want) out.loadMs = nowMs() - start;
                // The increment comes first, so these checks are counted even while the 200 frames
                // are still lacking. Frames recorded before the loads began count towards the 200.
                return ++framesAfter > 10 && times_.size() >= 200;
            },
            120000);
        recording_ = false;
        if (done < want) {
            std::fprintf(stderr, "only %d of %d pictures came in\n", done, want);
            std::exit(1);
        }
        std::vector<double> intervals;
        // A frame's cost is known only when the next one starts, so 200 starts give 199 intervals
        // and the last frame is left out.
        for (std::size_t i = 1; i < times_.size(); ++i) intervals.push_back(times_[i] - times_[i - 1]);
        std::sort(intervals.begin(), intervals.end());
        out.frames = int(intervals.size());
        out.worst = intervals.back();
        // For 199 sorted intervals this is entry 99, the exact middle; for an even count it is the
        // upper of the two middle ones.
        out.median = intervals[intervals.size() / 2];
        return out;
    }

private:
    static constexpr int kWidthPx = Stage::DEFAULT_WIDTH, kHeightPx = Stage::DEFAULT_HEIGHT;

    // Counts by the loop's own frame counter rather than `times_`, so it works whether or not
    // recording is on.
    void stepFrames(int n) {
        std::uint64_t until = loop_.frameCount() + std::uint64_t(n);
        loop_.runUntil([&] { return loop_.frameCount() >= until; }, 60000);
    }
    // The time is taken before anything else, so an interval holds this frame's moving and drawing
    // plus whatever the loop does before the next. `frame_` is never reset, so the animation runs
    // on from phase to phase.
    void frame() {
        if (recording_) times_.push_back(nowMs());
        scene_.animate(++frame_);
        renderer_.renderStage(cr_, *scene_.stage);
        cairo_surface_flush(surface_);
    }

    Loop loop_;
    Scene scene_;
    Renderer renderer_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int frame_ = 0;
    bool recording_ = false;
    std::vector<double> times_;
};

// Sorts its own copy, leaving the caller's order alone. The list must not be empty. Worst frames
// of 20, 21, 22, 30 and 90 give 22, so a single bad repetition does not decide the result.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    rt::RuntimeContext runtime;
    // The process id keeps two benchmarks running at once out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("sv-bench-decode-" + std::to_string(::getpid()));
    auto paths = writePictures(dir);
    Bench bench;
    std::printf("stage of %d objects; %d PNGs of %dx%d (%.0f KiB on average); %d worker threads\n", bench.objects(),
                kPictures, kPictureW, kPictureH,
                double(std::filesystem::file_size(paths[0])) / 1024.0, bench.loop().workers().threads());
    std::vector<double> idleWorst, workerWorst, loopWorst;
    const char* names[] = {"idle", "workers", "loop"};
    // The three modes take turns within each repetition, so a slow change in the machine's load
    // falls on all of them rather than on one.
    for (int rep = 0; rep < kRepetitions; ++rep) {
        for (Mode m : {Mode::Idle, Mode::Workers, Mode::OnLoop}) {
            Phase p = bench.run(m, paths);
            std::printf("rep %d %-8s frames %4d  median %6.2f ms  worst %7.2f ms", rep, names[int(m)], p.frames,
                        p.median, p.worst);
            if (m != Mode::Idle) std::printf("  all %d in after %6.1f ms (%.1f ms a picture)", kPictures, p.loadMs, p.loadMs / kPictures);
            std::printf("\n");
            (m == Mode::Idle ? idleWorst : m == Mode::Workers ? workerWorst : loopWorst).push_back(p.worst);
        }
    }
    // With an error code the removal does not throw, so leftover files cannot change the verdict.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    double idle = medianOf(idleWorst), workers = medianOf(workerWorst), onLoop = medianOf(loopWorst);
    std::printf("worst frame, median of %d: idle %.2f ms, decoding on the workers %.2f ms (%.2fx), "
                "decoding on the loop %.2f ms (%.2fx)\n",
                kRepetitions, idle, workers, workers / idle, onLoop, onLoop / idle);
    // Only the workers' phase decides; the loop phase is printed for comparison. With an idle
    // worst of 12 ms the limit is 18 ms, and exactly 18 still passes.
    if (workers > 1.5 * idle) {
        std::printf("FAIL: the worst frame while decoding is over 1.5 times the worst without\n");
        return 2;
    }
    return 0;
}
