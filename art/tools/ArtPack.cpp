// sv-artpack: builds a single-file art package from a human-written source.
//
// The source is a package description in the package's own JSON form, except
// that bitmaps, sounds and fonts name their bytes instead of embedding them:
//   {"id": "logo", "file": "logo.png"}                 bytes from a file
//   {"id": "tile", "generate": {"width": 32, "height": 32, "cell": 8,
//                               "colors": ["#FF3366", "#FFFFFF"]}}
//                                                       a checkerboard PNG
// Paths are relative to the source file and may not leave its folder. The
// result is read back through the package reader before it is written, so a
// package that the program would refuse is never produced.
#include "rt/art/ArtLimits.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Base64.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/BitmapData.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Carries a message that already says which file or entry is at fault, so main can print it as it
// stands.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the package source as well as the assets it names, so one size limit holds for both. The
// size is tested once the file is in memory, and an empty file gives an empty vector.
std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw PackError("cannot open " + p.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > rt::ArtLimits::MAX_FILE_BYTES) throw PackError(p.string() + " is too large");
    return bytes;
}

// Judges the path by its text alone: "img/logo.png" passes, while "a/../b.png" is refused even
// though it would end up inside the folder. `where` names the entry for the message.
fs::path resolve(const fs::path& base, const std::string& rel, const std::string& where) {
    fs::path p(rel);
    // An absolute path has to be refused before the join, because base / p would drop the base and
    // give p itself.
    if (rel.empty() || p.is_absolute()) throw PackError(where + ": expected a relative path, found '" + rel + "'");
    for (auto& part : p)
        if (part == "..") throw PackError(where + ": the path '" + rel + "' leaves the source folder");
    return base / p;
}

// A number is taken as the complete ARGB value, while six hex digits get full alpha. "#FF3366"
// becomes 0xFFFF3366 and "#80FF3366" stays 0x80FF3366, but the number 0x00FF3366 keeps its alpha
// of 0.
std::uint32_t colorOf(const json& v, const std::string& where) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFu) return std::uint32_t(v.get<std::uint64_t>());
    if (v.is_string()) {
        auto s = v.get<std::string>();
        // The digits are checked before std::stoul sees them, since it would also take a sign,
        // leading spaces or a "0x" prefix.
        bool hex = s.size() > 1 && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (hex && (s.size() == 7 || s.size() == 9) && s[0] == '#') {
            std::size_t used = 0;
            unsigned long c = std::stoul(s.substr(1), &used, 16);
            if (used == s.size() - 1) return s.size() == 7 ? std::uint32_t(0xFF000000u | c) : std::uint32_t(c);
        }
    }
    throw PackError(where + ": expected a colour \"#RRGGBB\" or \"#AARRGGBB\"");
}

// A checkerboard of two colours, `cell` pixels a square.
std::vector<std::uint8_t> checkerboard(const json& g, const std::string& where) {
    if (!g.is_object()) throw PackError(where + ": expected an object");
    // A missing side becomes 0 and is refused below, while a missing cell means squares of one
    // pixel. A value of the wrong type makes value() throw, which ends in main's general handler.
    int w = g.value("width", 0), h = g.value("height", 0), cell = g.value("cell", 1);
    if (w < 1 || h < 1 || w > rt::ArtLimits::MAX_BITMAP_SIDE || h > rt::ArtLimits::MAX_BITMAP_SIDE || cell < 1)
        throw PackError(where + ": width, height and cell must be positive (sides at most 4096)");
    auto colors = g.value("colors", json::array());
    if (!colors.is_array() || colors.size() != 2) throw PackError(where + ".colors: expected two colours");
    std::uint32_t a = colorOf(colors[0], where + ".colors[0]"), b = colorOf(colors[1], where + ".colors[1]");
    rt::BitmapData bmp(w, h, true, 0);
    // With a cell of 8, pixel (9, 3) gives 9 / 8 + 3 / 8 = 1, which is odd, so it takes the second
    // colour. The top left square takes the first.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmp.setPixel32(x, y, ((x / cell + y / cell) % 2 == 0) ? a : b);
    return bmp.encodePNG();
}

// Replaces "file"/"generate" by "data" in one list of assets.
void embed(json& doc, const char* list, const fs::path& base, bool mayGenerate) {
    // A list may be left out. The test comes before doc[list], which would otherwise add a null
    // entry to the package.
    if (!doc.contains(list)) return;
    auto& arr = doc[list];
    if (!arr.is_array()) throw PackError(std::string(list) + ": expected an array");
    for (std::size_t i = 0; i < arr.size(); ++i) {
        auto& e = arr[i];
        std::string where = std::string(list) + "[" + std::to_string(i) + "]";
        if (!e.is_object()) throw PackError(where + ": expected an object");
        // More than one source is refused as ambiguous. An entry with none passes through
        // unchanged, for the package reader to judge.
        int sources = int(e.contains("file")) + int(e.contains("generate")) + int(e.contains("data"));
        if (sources > 1) throw PackError(where + ": give one of 'file', 'generate' and 'data'");
        if (e.contains("file")) {
            if (!e["file"].is_string()) throw PackError(where + ".file: expected a path");
            // The bytes go in as Base64 text under "data", and the path is then removed, so it
            // does not end up in the package.
            e["data"] = rt::Base64::encode(readFile(resolve(base, e["file"].get<std::string>(), where + ".file")));
            e.erase("file");
        } else if (e.contains("generate")) {
            if (!mayGenerate) throw PackError(where + ": only bitmaps can be generated");
            e["data"] = rt::Base64::encode(checkerboard(e["generate"], where + ".generate"));
            e.erase("generate");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime; // the package is read back to check it
    CLI::App app{"Builds a single-file art package (.svart) from its source description."};
    std::string source, output;
    bool pretty = false;
    app.add_option("source", source, "the package source (JSON)")->required()->check(CLI::ExistingFile);
    app.add_option("-o,--output", output, "the package file to write")->required();
    app.add_flag("--pretty", pretty, "indent the output");
    // This macro returns from main by itself on bad arguments and on --help.
    CLI11_PARSE(app, argc, argv);

    try {
        auto text = readFile(source);
        json doc;
        try {
            doc = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {
            // Wrapped again so that the message names the source file, which the JSON library does
            // not know.
            throw PackError(source + ": not valid JSON: " + e.what());
        }
        if (!doc.is_object()) throw PackError(source + ": expected an object");
        // For a bare name such as "logo.json" the base is empty, and asset paths are then relative
        // to the current folder.
        fs::path base = fs::path(source).parent_path();
        embed(doc, "bitmaps", base, true);
        embed(doc, "sounds", base, false);
        embed(doc, "fonts", base, false);

        // -1 puts everything on one line; 1 breaks lines and indents by one space a level.
        std::string packed = doc.dump(pretty ? 1 : -1);
        std::string why;
        // The check runs on the very bytes that are written below. Warnings are printed but do not
        // stop the build.
        auto check = rt::ArtPackage::parse(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(),
                                           output, &why);
        if (!check) throw PackError(source + ": the package would be refused: " + why);
        for (auto& w : check->warnings()) std::cerr << "sv-artpack: " << source << ": warning: " << w << "\n";

        fs::path out(output);
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        // The package goes to a file beside the target first, "x.svart.tmp" for "x.svart". If
        // writing it fails, a package already there stays as it was, and the shared folder keeps
        // the rename within one file system.
        fs::path tmp = out;
        tmp += ".tmp";
        {
            // The inner block closes the stream before the rename, so buffered bytes are flushed
            // while the file still has its temporary name.
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            if (!o) throw PackError("cannot write " + tmp.string());
            o.write(packed.data(), std::streamsize(packed.size()));
            if (!o) throw PackError("cannot write " + tmp.string());
        }
        fs::rename(tmp, out);
    } catch (const PackError& e) {
        std::cerr << "sv-artpack: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Errors from the file system calls and from JSON values of the wrong type arrive here.
        std::cerr << "sv-artpack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
