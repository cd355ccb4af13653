#pragma once
// Fonts by name for text drawing and measuring.
//
// One FontRegistry per runtime context (FontRegistry::instance() is the
// current context's): art packages loaded anywhere register the names their
// text fields use. It holds the registered names, the TTF data art packages
// bring, and caches of Cairo font faces and scaled fonts. Fonts handed out
// stay valid after the registry is gone (fontconfig's configuration and the
// FreeType library are the process's). Access is guarded by a mutex, although
// the loop thread is its only user in practice.
//
// Name lookup order: TTF data registered under the name, a family registered
// under the name, the built-in table (render/Fonts.h), then DejaVu Sans.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace rt {

struct FontMapping;

// A counted reference to a Cairo scaled font.
class ScaledFontRef {
public:
    ScaledFontRef() = default;
    explicit ScaledFontRef(cairo_scaled_font_t* adopted) : font_(adopted) {}
    ScaledFontRef(const ScaledFontRef& o);
    ScaledFontRef(ScaledFontRef&& o) noexcept : font_(o.font_) { o.font_ = nullptr; }
    ScaledFontRef& operator=(ScaledFontRef o) noexcept {
        std::swap(font_, o.font_);
        return *this;
    }
    ~ScaledFontRef();
    cairo_scaled_font_t* get() const { return font_; }
    explicit operator bool() const { return font_ != nullptr; }
    bool operator==(const ScaledFontRef& o) const { return font_ == o.font_; }

private:
    cairo_scaled_font_t* font_ = nullptr;
};

struct FontMetrics {
    double ascent = 0, descent = 0, height = 0;
};

class RuntimeContext;

class FontRegistry {
public:
    // The current runtime context's registry (aborts without one).
    static FontRegistry& instance();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Text fields naming `name` use the system family `family` (bold and
    // italic are its base style; a text format may add bold or italic).
    void registerFont(const std::string& name, const std::string& family, bool bold, bool italic);
    // Text fields naming `name` use glyphs from this TrueType/OpenType data.
    // Returns false (with a reason) when FreeType cannot read it or it is too large.
    bool registerFontData(const std::string& name, std::vector<std::uint8_t> ttf, std::string* error = nullptr);
    // Every registered name, sorted, as it was given.
    std::vector<std::string> registeredFonts() const;

    // A face for an art font name in the given style. Never null: the
    // fallback face is used when nothing matches.
    ScaledFontRef scaledFont(const std::string& name, bool bold, bool italic, double sizePx);
    FontMetrics metrics(const ScaledFontRef& font) const;
    // The fontconfig family that an art name resolves to (for traces and tests).
    std::string resolvedFamily(const std::string& name, bool bold, bool italic);

    // Drops every registration and cache. Fonts handed out stay valid. Tests
    // need not call it: each has a context, and so a registry, of its own.
    void reset();

    static constexpr std::size_t kMaxFontDataBytes = 32u << 20;

private:
    friend class RuntimeContext;
    FontRegistry();
    struct Registered;
    struct DataFace;
    cairo_font_face_t* faceLocked(const std::string& name, bool bold, bool italic, std::string* family);
    cairo_font_face_t* systemFaceLocked(const FontMapping& m, std::string* family);

    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Registered>> registered_; // by normalised name
    std::map<std::string, cairo_font_face_t*> systemFaces_;       // owned references
    std::map<std::string, ScaledFontRef> scaled_;
};

} // namespace rt
