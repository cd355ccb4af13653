#pragma once
// A parsed and validated art package: immutable once made, shared by every
// instance made from it. Each instantiate() gives a fresh display object;
// clips hold the package alive through their timeline, so a package may be
// dropped by its loader while its instances live on.
#include "rt/art/ArtDefs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class BitmapData;
class DisplayObject;
class MovieClip;
class TimelineSound;

class ArtPackage : public std::enable_shared_from_this<ArtPackage> {
public:
    // nullptr with the reason in *error when the bytes are not a valid art package.
    static std::shared_ptr<const ArtPackage> parse(const std::uint8_t* data, std::size_t size, const std::string& name,
                                                   std::string* error = nullptr);
    static std::shared_ptr<const ArtPackage> parse(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                                   std::string* error = nullptr) {
        return parse(bytes.data(), bytes.size(), name, error);
    }
    // Reads a whole file (refused past the size cap before reading it).
    static std::shared_ptr<const ArtPackage> fromFile(const std::string& path, std::string* error = nullptr);

    // The name given when loading (a file name), else the package's own.
    const std::string& name() const { return name_; }
    int version() const { return contents_.version; }
    const ArtStageInfo& stage() const { return contents_.stage; }

    std::vector<std::string> symbolNames() const;
    bool hasSymbol(const std::string& name) const { return contents_.symbols.count(name) != 0; }
    const ArtSymbol* symbol(const std::string& name) const;
    // A fresh object each call; nullptr for an unknown name.
    std::shared_ptr<DisplayObject> instantiate(const std::string& name) const;
    template <class T> std::shared_ptr<T> instantiateAs(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(instantiate(name));
    }
    const std::string& rootName() const { return contents_.root; }
    // A fresh root movie.
    std::shared_ptr<MovieClip> root() const;
    // The shared timeline of a clip symbol (nullptr for others).
    std::shared_ptr<const Timeline> timeline(const std::string& symbol) const;

    const std::vector<ArtFont>& fonts() const { return contents_.fonts; }
    // Hands every font to the font registry (family mapping and embedded
    // bytes). False with the reason when the registry cannot read a font.
    bool registerFonts(std::string* error = nullptr) const;

    std::vector<std::string> soundIds() const;
    const ArtSound* sound(const std::string& id) const;
    std::vector<std::string> bitmapIds() const;
    // Decoded once; the same pixels are shared by every Bitmap made from it.
    std::shared_ptr<BitmapData> bitmap(const std::string& id) const;

    // Behaviour classes named by the package but not registered when it was
    // read; their symbols are made as plain clips carrying the class name.
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The sound layer installs this to play timeline sounds of every package:
    // it receives the sound and the clip's volume, and gives back the sound in
    // play (or nullptr), which the clip then holds. One per runtime context,
    // like the MovieClip sound hook; an empty function turns timeline sounds off.
    using SoundPlayer = std::function<std::shared_ptr<TimelineSound>(const ArtSound& sound, double volume)>;
    static void setSoundPlayer(SoundPlayer player);

    // Use parse(); public only for make_shared.
    struct Token {
        explicit Token() = default;
    };
    ArtPackage(Token, ArtContents contents, std::string name);

private:
    void decodeBitmaps();
    void buildTimelines();
    std::shared_ptr<DisplayObject> make(const ArtSymbol& s) const;
    std::shared_ptr<MovieClip> makeClip(const ArtSymbol& s) const;

    ArtContents contents_;
    std::string name_;
    std::map<std::string, std::shared_ptr<BitmapData>> bitmaps_;
    std::map<std::string, Timeline> timelines_;
    std::vector<std::string> warnings_;
};

} // namespace rt
