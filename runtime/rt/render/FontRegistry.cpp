/*
 * Turns font names into Cairo scaled fonts, from TTF data registered under a name, from a family
 * registered for it, or from a system font chosen by fontconfig. scaledFont() looks in its cache,
 * then asks faceLocked() to pick the source; without registered data that leads to
 * systemFaceLocked(), which caches faces by family and style. Registrations and caches share
 * mutex_, which the methods ending in "Locked" expect to be held already. Cairo's reference counts
 * carry ownership, so a font handed out stays usable after its registration is replaced or reset.
 */
#include "rt/render/FontRegistry.h"

#include "rt/core/RuntimeContext.h"
#include "rt/render/Fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rt {

// Each copy holds its own Cairo reference, which its destructor gives back; an empty reference
// holds none.
ScaledFontRef::ScaledFontRef(const ScaledFontRef& o) : font_(o.font_) {
    if (font_) cairo_scaled_font_reference(font_);
}

ScaledFontRef::~ScaledFontRef() {
    if (font_) cairo_scaled_font_destroy(font_);
}

// TTF bytes and the FreeType face reading them; freed with the last Cairo
// face (and so the last scaled font) that uses them.
struct FontRegistry::DataFace {
    FT_Face face = nullptr;
    std::vector<std::uint8_t> bytes;
};

// What is known under one normalised name. A family mapping and TTF data can both be present;
// faceLocked() then uses the data.
struct FontRegistry::Registered {
    std::string name; // as given
    bool hasFamily = false;
    std::string family;
    bool bold = false, italic = false;
    cairo_font_face_t* dataFace = nullptr; // owned reference, when TTF data was registered
    std::string dataFamily;
    ~Registered() {
        if (dataFace) cairo_font_face_destroy(dataFace);
    }
};

namespace {

// User data on Cairo faces: the TTF holder of a registered face, and the
// family fontconfig resolved for a system face.
const cairo_user_data_key_t kDataFaceKey = {};
// Cairo tells keys apart by address, so their contents do not matter.
const cairo_user_data_key_t kFamilyKey = {};

constexpr std::size_t kMaxScaledCache = 512;

// One FreeType library for the process, never released: faces read from a
// context's font data may be freed (with the last scaled font using them)
// after that context is gone. FreeType wants the opening and closing of
// faces of one library serialised.
FT_Library freeType() {
    // Runs once: if FreeType fails to start, the null is kept and later calls to
    // registerFontData() are refused.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// Separate from mutex_, which guards one registry, while the library is shared by the process. It
// is taken after mutex_. It must not be held while a Cairo face reference is dropped, because the
// destroy callback of a data face locks it too.
std::mutex& freeTypeMutex() {
    static std::mutex m;
    return m;
}

// Zero, negative and non-finite sizes become 12; others are held to 1 to 512, so 0.3 gives 1.
double sanitiseSize(double s) {
    if (!std::isfinite(s) || s <= 0) return 12;
    return std::clamp(s, 1.0, 512.0);
}

} // namespace

FontRegistry& FontRegistry::instance() { return RuntimeContext::current("FontRegistry::instance()").fonts(); }

FontRegistry::FontRegistry() = default;

FontRegistry::~FontRegistry() {
    reset();
}

// Gives up the registry's own references only; a face still used by a ScaledFontRef elsewhere
// lives until that is gone.
void FontRegistry::reset() {
    std::lock_guard lock(mutex_);
    registered_.clear();
    for (auto& [k, f] : systemFaces_) cairo_font_face_destroy(f);
    systemFaces_.clear();
    scaled_.clear();
}

void FontRegistry::registerFont(const std::string& name, const std::string& family, bool bold, bool italic) {
    std::lock_guard lock(mutex_);
    auto key = normaliseFontName(name);
    auto& r = registered_[key];
    if (!r) r = std::make_unique<Registered>();
    r->name = name;
    r->hasFamily = true;
    r->family = family;
    r->bold = bold;
    r->italic = italic;
    // Cached fonts under this name may come from the old mapping. systemFaces_ can stay, as its
    // keys hold the mapped family and style, not the registered name.
    scaled_.clear();
}

// Opens and checks the font completely before touching registered_, so a refused font leaves an
// earlier registration of that name in place. A second success under the name replaces the data.
bool FontRegistry::registerFontData(const std::string& name, std::vector<std::uint8_t> ttf, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "font '" + name + "': " + why;
        return false;
    };
    if (ttf.empty()) return fail("no data");
    if (ttf.size() > kMaxFontDataBytes) return fail("data too large");
    std::lock_guard lock(mutex_);
    FT_Library library = freeType();
    if (!library) return fail("FreeType is not available");
    auto holder = std::make_unique<DataFace>();
    // FreeType reads a memory face straight from this buffer without copying it, so the bytes must
    // live as long as the face.
    holder->bytes = std::move(ttf);
    FT_Face face = nullptr;
    {
        std::lock_guard ft(freeTypeMutex());
        if (FT_New_Memory_Face(library, holder->bytes.data(), static_cast<FT_Long>(holder->bytes.size()), 0, &face) !=
                0 ||
            !face)
            return fail("not a font FreeType can read");
    }
    auto doneFace = [](FT_Face f) {
        std::lock_guard ft(freeTypeMutex());
        FT_Done_Face(f);
    };
    if (!FT_IS_SCALABLE(face)) {
        doneFace(face);
        return fail("not a scalable font");
    }
    holder->face = face;
    std::string family = face->family_name ? face->family_name : name;
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) {
        // Cairo's face goes first, since it refers to the FreeType face closed next.
        cairo_font_face_destroy(cf);
        doneFace(face);
        return fail("Cairo cannot use the font");
    }
    DataFace* raw = holder.get();
    auto destroy = [](void* p) {
        auto* d = static_cast<DataFace*>(p);
        {
            std::lock_guard ft(freeTypeMutex());
            FT_Done_Face(d->face);
        }
        delete d;
    };
    // From here on, dropping the last Cairo reference closes the FreeType face and then frees its
    // bytes. If attaching fails, the callback is not installed: the face is closed by hand and
    // holder frees the bytes on return.
    if (cairo_font_face_set_user_data(cf, &kDataFaceKey, raw, destroy) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cf);
        doneFace(face);
        return fail("out of memory");
    }
    holder.release(); // now owned by the Cairo face
    auto key = normaliseFontName(name);
    auto& r = registered_[key];
    if (!r) r = std::make_unique<Registered>();
    r->name = name;
    // The registry's reference to the earlier data is dropped; scaled fonts made from it keep it
    // alive for as long as they need it.
    if (r->dataFace) cairo_font_face_destroy(r->dataFace);
    r->dataFace = cf;
    r->dataFamily = family;
    scaled_.clear();
    if (error) error->clear();
    return true;
}

std::vector<std::string> FontRegistry::registeredFonts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [k, r] : registered_) out.push_back(r->name);
    // Ordered by the names as given, not by the normalised keys.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns a face owned by systemFaces_, which the caller must not destroy. *family gets the family
// actually found, which may differ from the one asked for.
cairo_font_face_t* FontRegistry::systemFaceLocked(const FontMapping& m, std::string* family) {
    // The key covers everything in the mapping that affects the match; an italic face of normal
    // width ends in "in".
    std::string key = m.family + '|' + char('0' + int(m.weight)) + (m.italic ? "i" : "r") + (m.condensed ? "c" : "n");
    auto it = systemFaces_.find(key);
    if (it != systemFaces_.end()) {
        if (family) {
            // The resolved family was stored with the face.
            auto* f = static_cast<std::string*>(cairo_font_face_get_user_data(it->second, &kFamilyKey));
            *family = f ? *f : m.family;
        }
        return it->second;
    }
    // fontconfig's configuration is the process's, loaded once.
    static const bool configLoaded = FcInit() == FcTrue;
    (void)configLoaded;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(m.family.c_str()));
    if (m.condensed) {
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans Condensed"));
        FcPatternAddInteger(p, FC_WIDTH, FC_WIDTH_CONDENSED);
    }
    // Families are tried in the order added, so this one is the last resort.
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    int weight = m.weight == FontWeight::Bold ? FC_WEIGHT_BOLD
                 : m.weight == FontWeight::Light ? FC_WEIGHT_LIGHT
                                                 : FC_WEIGHT_REGULAR;
    FcPatternAddInteger(p, FC_WEIGHT, weight);
    FcPatternAddInteger(p, FC_SLANT, m.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // fontconfig expects both substitutions to be done on a pattern before it is matched.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &res);
    FcPatternDestroy(p);
    cairo_font_face_t* face = nullptr;
    std::string resolved = m.family;
    if (match) {
        FcChar8* fam = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            resolved = reinterpret_cast<const char*>(fam);
        // Same metrics everywhere: no hinting from the local configuration.
        for (const char* prop : {FC_HINTING, FC_HINT_STYLE, FC_AUTOHINT, FC_ANTIALIAS, FC_RGBA, FC_LCD_FILTER})
            FcPatternDel(match, prop);
        // The old values had to be deleted first: adding appends, and the earlier value would
        // still be the one read.
        FcPatternAddBool(match, FC_HINTING, FcFalse);
        FcPatternAddBool(match, FC_ANTIALIAS, FcTrue);
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    // Cairo reports failure through an error face rather than null, so the status is checked too.
    // The error face is released and a toy face takes its place, so text can still be drawn.
    if (!face || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        if (face) cairo_font_face_destroy(face);
        face = cairo_toy_font_face_create("DejaVu Sans", m.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                          m.weight == FontWeight::Bold ? CAIRO_FONT_WEIGHT_BOLD
                                                                       : CAIRO_FONT_WEIGHT_NORMAL);
        resolved = "DejaVu Sans";
    }
    // The face owns this string and deletes it with itself. If it cannot be attached, a later
    // cache hit reports m.family instead.
    auto* stored = new std::string(resolved);
    if (cairo_font_face_set_user_data(face, &kFamilyKey, stored, [](void* s) { delete static_cast<std::string*>(s); }) !=
        CAIRO_STATUS_SUCCESS)
        delete stored;
    systemFaces_[key] = face;
    if (family) *family = resolved;
    return face;
}

// Order of choice: registered data, then a registered family, then the general name mapping. The
// result is borrowed from the registry. A data face is returned as it is, whatever bold and italic
// ask for.
cairo_font_face_t* FontRegistry::faceLocked(const std::string& name, bool bold, bool italic, std::string* family) {
    auto it = registered_.find(normaliseFontName(name));
    if (it != registered_.end()) {
        const Registered& r = *it->second;
        if (r.dataFace) {
            if (family) *family = r.dataFamily;
            return r.dataFace;
        }
        if (r.hasFamily) {
            // Styles only add up: a name registered as bold stays bold even when a plain face is
            // requested.
            FontMapping m{r.family, (r.bold || bold) ? FontWeight::Bold : FontWeight::Regular, r.italic || italic,
                          false};
            return systemFaceLocked(m, family);
        }
    }
    FontMapping m = mapFontName(name);
    if (bold) m.weight = FontWeight::Bold;
    m.italic = m.italic || italic;
    return systemFaceLocked(m, family);
}

ScaledFontRef FontRegistry::scaledFont(const std::string& name, bool bold, bool italic, double sizePx) {
    // Done before the key is built, so unusable sizes share the entry for 12.
    sizePx = sanitiseSize(sizePx);
    std::lock_guard lock(mutex_);
    char sizeKey[32];
    // Four decimals are enough to tell sizes apart: 12 and 12.00001 both give "12.0000" and share
    // one font.
    std::snprintf(sizeKey, sizeof sizeKey, "|%.4f|%d%d", sizePx, bold ? 1 : 0, italic ? 1 : 0);
    std::string key = normaliseFontName(name) + sizeKey;
    auto it = scaled_.find(key);
    if (it != scaled_.end()) return it->second;
    cairo_font_face_t* face = faceLocked(name, bold, italic, nullptr);
    cairo_matrix_t fm, ctm;
    // The size is in the font matrix and the other matrix is the identity, so extents come out in
    // pixels.
    cairo_matrix_init_scale(&fm, sizePx, sizePx);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    // Keeps advances and extents fractional instead of rounded to whole pixels, so text widths
    // scale evenly with the size.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    ScaledFontRef sf(cairo_scaled_font_create(face, &fm, &ctm, opts));
    cairo_font_options_destroy(opts);
    // A full cache is emptied as a whole. Fonts in use survive through their own references and
    // are simply created again when next asked for.
    if (scaled_.size() >= kMaxScaledCache) scaled_.clear();
    scaled_.emplace(key, sf);
    return sf;
}

FontMetrics FontRegistry::metrics(const ScaledFontRef& font) const {
    FontMetrics m;
    // An empty reference gives the default metrics, without calling Cairo.
    if (!font) return m;
    cairo_font_extents_t e;
    cairo_scaled_font_extents(font.get(), &e);
    m.ascent = e.ascent;
    m.descent = e.descent;
    m.height = e.height;
    return m;
}

std::string FontRegistry::resolvedFamily(const std::string& name, bool bold, bool italic) {
    std::lock_guard lock(mutex_);
    std::string family;
    // Runs the same choice as scaledFont(), so the name matches the face drawn with; it may load
    // and cache a system face on the way.
    faceLocked(name, bold, italic, &family);
    return family;
}

} // namespace rt

