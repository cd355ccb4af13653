/*
 * Turns package bytes into a finished package and makes display objects from it. fromFile() reads
 * the bytes and passes them to parse(), which reads, validates, decodes the images and lays out
 * the timelines, in that order, before a caller sees the package. After that the methods are
 * const: instantiate() and root() look a symbol up and build a new object from its definition,
 * sharing the decoded pixels and the timeline. Timelines and clips call back into the package
 * through weak pointers.
 */
#include "rt/art/ArtPackage.h"

#include "rt/art/ArtError.h"
#include "rt/art/ArtLimits.h"
#include "rt/art/ArtMemory.h"
#include "rt/art/ArtParser.h"
#include "rt/art/ArtValidator.h"
#include "rt/art/ClassRegistry.h"
#include "rt/art/ImageProbe.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "rt/render/FontRegistry.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace rt {

namespace {

ArtPackage::SoundPlayer& soundPlayer() { return RuntimeContext::current("the art sound player").artSoundPlayer(); }

// Replays the commands in order onto g. What a slot of v means follows the order in which
// readCommand() in ArtParser.cpp filled it: a circle has x, y and radius in v[0], v[1] and v[2]. A
// new op needs both places changed.
void applyGraphics(Graphics& g, const std::vector<ArtGraphicsCommand>& cmds,
                   const std::map<std::string, std::shared_ptr<BitmapData>>& bitmaps) {
    using Op = ArtGraphicsCommand::Op;
    for (auto& c : cmds) {
        const double* v = c.v;
        switch (c.op) {
        case Op::BeginFill: g.beginFill(c.color, c.alpha); break;
        case Op::BeginBitmapFill: {
            auto it = bitmaps.find(c.bitmap);
            if (it != bitmaps.end()) g.beginBitmapFill(it->second, c.matrix, c.repeat, c.smooth);
            break;
        }
        case Op::EndFill: g.endFill(); break;
        case Op::LineStyle: g.lineStyle(v[0], c.color, c.alpha); break;
        case Op::LineStyleNone: g.lineStyleNone(); break;
        case Op::MoveTo: g.moveTo(v[0], v[1]); break;
        case Op::LineTo: g.lineTo(v[0], v[1]); break;
        case Op::CurveTo: g.curveTo(v[0], v[1], v[2], v[3]); break;
        case Op::CubicTo: g.cubicCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        case Op::Rect: g.drawRect(v[0], v[1], v[2], v[3]); break;
        case Op::RoundRect: g.drawRoundRect(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        case Op::Circle: g.drawCircle(v[0], v[1], v[2]); break;
        case Op::Ellipse: g.drawEllipse(v[0], v[1], v[2], v[3]); break;
        }
    }
}

} // namespace

void ArtPackage::setSoundPlayer(SoundPlayer player) { soundPlayer() = std::move(player); }

std::shared_ptr<const ArtPackage> ArtPackage::parse(const std::uint8_t* data, std::size_t size, const std::string& name,
                                                    std::string* error) {
    try {
        auto contents = ArtParser::parse(data, size);
        ArtValidator::validate(contents);
        // The package must be owned by a shared_ptr before buildTimelines() runs, because that
        // takes weak_from_this(), which is still empty inside the constructor. An exception on the
        // way drops the half-made package and its pixel reservation, and the caller gets nullptr.
        auto pkg = std::make_shared<ArtPackage>(Token{}, std::move(contents), name);
        pkg->decodeBitmaps();
        pkg->buildTimelines();
        return pkg;
    } catch (const ArtError& e) {
        if (error) *error = e.what();
    } catch (const std::bad_alloc&) {
        // bad_alloc is also a std::exception, so it has to be caught ahead of the general handler
        // below.
        if (error) *error = "out of memory while reading the package";
    } catch (const std::exception& e) {
        if (error) *error = std::string("unreadable package: ") + e.what();
    }
    return nullptr;
}

std::shared_ptr<const ArtPackage> ArtPackage::fromFile(const std::string& path, std::string* error) {
    std::error_code ec;
    // Asked first because opening a directory as a stream can succeed on some platforms. A missing
    // path passes this test and is reported by the open below.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = path + " is not a file";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    auto end = in.tellg();
    // tellg() gives -1 on failure; cast to unsigned, that would read as a huge size.
    if (end < 0) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    if (std::uint64_t(end) > ArtLimits::MAX_FILE_BYTES) {
        if (error) *error = "package too large (" + std::to_string(std::uint64_t(end)) + " bytes, at most " +
                            std::to_string(ArtLimits::MAX_FILE_BYTES) + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    in.seekg(0);
    // An empty file skips the read and goes on to parse(), which refuses it as invalid JSON.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    return parse(bytes, path, error);
}

// contents_ is declared before name_ and so is filled first, which lets name_ fall back on
// contents_.name after the move. The set gives one warning per missing class, however many symbols
// name it.
ArtPackage::ArtPackage(Token, ArtContents contents, std::string name)
    : contents_(std::move(contents)), name_(name.empty() ? contents_.name : std::move(name)) {
    std::set<std::string> unknown;
    for (auto& [n, s] : contents_.symbols)
        if (!s.className.empty() && !ClassRegistry::instance().has(s.className)) unknown.insert(s.className);
    for (auto& c : unknown)
        warnings_.push_back("behaviour class '" + c + "' is not registered; its symbols are plain clips");
}

// Works in two passes: the first reads sizes from the headers and checks them, the second decodes.
// The images share one reservation for their sum: two of 100x100 count 20000 pixels, and all 20000
// stay counted until the last of the two is gone.
void ArtPackage::decodeBitmaps() {
    // Sizes come from the headers, so a package over its budget, or one that
    // does not fit beside the art already alive, costs no pixel memory.
    std::vector<ImageProbe::Size> sizes;
    long long pixels = 0;
    for (auto& b : contents_.bitmaps) {
        std::string where = "bitmaps." + b.id;
        auto size = ImageProbe::sizeOf(b.data.data(), b.data.size());
        if (!size) throw ArtError(where, "not a PNG or JPEG image");
        if (size->width <= 0 || size->height <= 0) throw ArtError(where, "an image without pixels");
        if (size->width > ArtLimits::MAX_BITMAP_SIDE || size->height > ArtLimits::MAX_BITMAP_SIDE)
            throw ArtError(where, "image too large (" + std::to_string(size->width) + "x" + std::to_string(size->height) +
                                      ", at most " + std::to_string(ArtLimits::MAX_BITMAP_SIDE) + " a side)");
        // Widened before multiplying; the side checks above have already bounded both factors.
        pixels += (long long)size->width * size->height;
        sizes.push_back(*size);
    }
    if (pixels > ArtLimits::MAX_PACKAGE_PIXELS)
        throw ArtError("bitmaps", "images too large: " + std::to_string(pixels) + " decoded pixels, at most " +
                                      std::to_string(ArtLimits::MAX_PACKAGE_PIXELS) + " in a package");
    std::string why;
    auto reservation = ArtMemory::instance().reserve(pixels, &why);
    if (!reservation) throw ArtError("bitmaps", why);
    for (std::size_t i = 0; i < contents_.bitmaps.size(); ++i) {
        auto& b = contents_.bitmaps[i];
        std::string where = "bitmaps." + b.id;
        auto data = BitmapData::decodeImage(b.data.data(), b.data.size(), &why);
        if (!data) throw ArtError(where, "bad image bytes" + (why.empty() ? std::string() : ": " + why));
        // What was counted is what was decoded.
        if (data->width() != sizes[i].width || data->height() != sizes[i].height)
            throw ArtError(where, "bad image bytes: the header and the image disagree on its size");
        // Every Bitmap of this id shares these pixels; they stay counted while any of them lives.
        bitmaps_[b.id] = ArtMemory::hold(std::move(data), reservation);
        // The encoded bytes are no longer needed.
        std::vector<std::uint8_t>().swap(b.data);
    }
}

// Spreads runs into single frames, numbered from 1. Runs of span 3 and 2 give frames 1 to 3 and 4
// to 5, so a label on the second run maps to 4. Each frame gets its own copy of the run's
// placements, with the same keys throughout the run.
void ArtPackage::buildTimelines() {
    // Weak, because the closures below live in timelines_, inside this package: a strong pointer
    // would be a cycle and the package would never be freed.
    std::weak_ptr<const ArtPackage> self = weak_from_this();
    for (auto& [name, s] : contents_.symbols) {
        if (s.kind != ArtSymbol::Kind::Clip) continue;
        Timeline& t = timelines_[name];
        t.frames.reserve(std::size_t(s.totalFrames()));
        int number = 1;
        for (auto& run : s.frames) {
            if (!run.label.empty()) t.labels[run.label] = number;
            for (int i = 0; i < run.span; ++i, ++number) {
                Frame f;
                for (auto& p : run.children) {
                    FramePlacement fp;
                    fp.key = p.key;
                    fp.name = p.name;
                    fp.matrix = p.matrix;
                    fp.alpha = p.alpha;
                    fp.visible = p.visible;
                    fp.create = [self, symbol = p.symbol]() -> std::shared_ptr<DisplayObject> {
                        auto pkg = self.lock();
                        return pkg ? pkg->instantiate(symbol) : nullptr;
                    };
                    f.children.push_back(std::move(fp));
                }
                // Actions and sound belong to the run's first frame; without this test they would
                // be attached to every frame of the span.
                if (i == 0) {
                    f.actions = run.actions;
                    f.sound = run.sound;
                }
                t.frames.push_back(std::move(f));
            }
        }
    }
}

std::vector<std::string> ArtPackage::symbolNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : contents_.symbols) out.push_back(n);
    return out;
}

const ArtSymbol* ArtPackage::symbol(const std::string& name) const {
    auto it = contents_.symbols.find(name);
    return it == contents_.symbols.end() ? nullptr : &it->second;
}

std::shared_ptr<const Timeline> ArtPackage::timeline(const std::string& symbol) const {
    auto it = timelines_.find(symbol);
    if (it == timelines_.end()) return nullptr;
    // Shares ownership of the whole package: the timeline's children are made from it.
    return std::shared_ptr<const Timeline>(shared_from_this(), &it->second);
}

std::shared_ptr<DisplayObject> ArtPackage::instantiate(const std::string& name) const {
    auto* s = symbol(name);
    return s ? make(*s) : nullptr;
}

std::shared_ptr<MovieClip> ArtPackage::root() const {
    auto* s = symbol(contents_.root);
    return s ? makeClip(*s) : nullptr;
}

// An unregistered class, or a factory that gives nothing, falls back to a plain MovieClip that
// still carries the class name. Flags, drawing and sound source are set before the timeline, so
// whatever setTimeline() does finds them in place.
std::shared_ptr<MovieClip> ArtPackage::makeClip(const ArtSymbol& s) const {
    std::shared_ptr<MovieClip> clip;
    if (!s.className.empty()) clip = ClassRegistry::instance().create(s.className);
    if (!clip) clip = std::make_shared<MovieClip>();
    if (!s.className.empty()) clip->setClassName(s.className);
    for (auto& [flag, value] : s.flags) clip->props().setFlag(flag, value);
    applyGraphics(clip->graphics(), s.graphics, bitmaps_);
    std::weak_ptr<const ArtPackage> self = weak_from_this();
    // The player is looked up when a sound is due, not when the clip is made, so a later
    // setSoundPlayer() reaches existing clips. It is copied for the call, so replacing it
    // meanwhile does not destroy the function being run. A dropped package, no player or an
    // unknown id gives no sound.
    clip->setSoundSource([self](const std::string& id, double volume) -> std::shared_ptr<TimelineSound> {
        auto pkg = self.lock();
        auto player = soundPlayer();
        if (!pkg || !player) return nullptr;
        auto* snd = pkg->sound(id);
        return snd ? player(*snd, volume) : nullptr;
    });
    clip->setTimeline(timeline(s.name));
    return clip;
}

// Picks the builder by kind: clips go on to makeClip(), while shapes, text and bitmaps are built
// here. A bitmap symbol whose id has no decoded pixels gives nullptr, so callers must be ready for
// that.
std::shared_ptr<DisplayObject> ArtPackage::make(const ArtSymbol& s) const {
    switch (s.kind) {
    case ArtSymbol::Kind::Clip: return makeClip(s);
    case ArtSymbol::Kind::Shape: {
        auto shape = std::make_shared<Shape>();
        applyGraphics(shape->graphics(), s.graphics, bitmaps_);
        return shape;
    }
    case ArtSymbol::Kind::Text: {
        auto tf = std::make_shared<TextField>();
        auto& t = s.text;
        tf->setDefaultTextFormat(t.format);
        tf->setBoxSize(t.width, t.height);
        tf->setWordWrap(t.wordWrap);
        tf->setMultiline(t.multiline);
        tf->setSelectable(t.selectable);
        tf->setType(t.type);
        tf->setMaxChars(t.maxChars);
        if (t.html) tf->setHtmlText(t.text);
        else tf->setText(t.text);
        tf->setAutoSize(t.autoSize);
        return tf;
    }
    case ArtSymbol::Kind::Bitmap: {
        auto it = bitmaps_.find(s.bitmap);
        if (it == bitmaps_.end()) return nullptr;
        return std::make_shared<Bitmap>(it->second, s.smoothing);
    }
    }
    return nullptr;
}

// A font may bring a family mapping, embedded bytes or both, and the mapping is registered first.
// Stops at the first font the registry cannot read; what was registered before that, including the
// same font's mapping, is not undone here.
bool ArtPackage::registerFonts(std::string* error) const {
    auto& registry = FontRegistry::instance();
    for (auto& f : contents_.fonts) {
        if (!f.family.empty()) registry.registerFont(f.name, f.family, f.bold, f.italic);
        if (f.data.empty()) continue;
        std::string why;
        if (!registry.registerFontData(f.name, f.data, &why)) {
            if (error) *error = "font '" + f.name + "': " + (why.empty() ? "unreadable font data" : why);
            return false;
        }
    }
    return true;
}

std::vector<std::string> ArtPackage::soundIds() const {
    std::vector<std::string> out;
    for (auto& s : contents_.sounds) out.push_back(s.id);
    return out;
}

const ArtSound* ArtPackage::sound(const std::string& id) const {
    for (auto& s : contents_.sounds)
        if (s.id == id) return &s;
    return nullptr;
}

std::vector<std::string> ArtPackage::bitmapIds() const {
    std::vector<std::string> out;
    for (auto& [id, b] : bitmaps_) out.push_back(id);
    return out;
}

std::shared_ptr<BitmapData> ArtPackage::bitmap(const std::string& id) const {
    auto it = bitmaps_.find(id);
    return it == bitmaps_.end() ? nullptr : it->second;
}

} // namespace rt
