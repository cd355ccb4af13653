// Every kind of bad package is refused with a reason that names the fault,
// and none of them crashes the reader.
#include "tests/runtime/art/ArtFixtures.h"

#include "rt/art/ArtLimits.h"
#include "rt/art/ArtPackage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

using namespace rt;
using namespace arttest;

namespace {

// Drives one parameterised test from a table: a row builds a byte buffer, the parser must return
// null for it, and the error text must contain the row's fragment. Rows mostly start from the
// minimal package and break one thing in it, on the JSON value or on its text, so the reason
// points at that change. Rows about totals keep their other counts low enough that a different cap
// does not answer first. The acceptance tests at the end parse the unedited package and some
// boundary cases, which shows that the checks do not refuse too much.
struct BadCase {
    const char* what;
    // A function rather than a finished buffer, so the large inputs are built when their own test
    // runs and not while the table is being initialised.
    std::function<std::vector<std::uint8_t>()> bytes;
    // Compared by substring search, so a row may give just the telling words or include the path
    // in front of them when the location matters too.
    const char* reason; // a part of the expected error message
};

// The edit works in place on a package made anew for this call, so no row sees another row's
// changes.
std::vector<std::uint8_t> edited(const std::function<void(json&)>& edit) {
    json j = minimalPackage();
    edit(j);
    return bytesOf(j);
}

// The minimal package as text, edited as text (for what a JSON value cannot hold).
std::vector<std::uint8_t> withText(const std::function<void(std::string&)>& edit) {
    // dump() without arguments writes compact JSON, so the patterns handed to replaceOnce must
    // have no spaces after colons or commas.
    std::string text = minimalPackage().dump();
    edit(text);
    return bytesOf(text);
}
// Changes the first match only. The ASSERT fails the test when the pattern is absent, so a row
// cannot go on quietly with an unedited package; it also obliges this function to return void.
void replaceOnce(std::string& text, const std::string& what, const std::string& with) {
    auto at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// Returns a reference into j, so writing through it changes the package being edited. It stops
// being usable once the frames array is replaced.
json& mainFrame(json& j) { return j["symbols"]["main"]["frames"][0]; }

// The length counts symbols, the final shape included: chain(3) gives s0 placing s1, s1 placing
// s2, and s2 a shape. chain(1) is a lone shape.
json chain(int length) {
    // s0 places s1 places ... s(length-1), a shape.
    json syms = json::object();
    // Stops one short of the length, because the last symbol must place nothing; otherwise the
    // chain would end in an unknown symbol and be refused for that instead.
    for (int i = 0; i + 1 < length; ++i) syms["s" + std::to_string(i)] = clipPlacing({"s" + std::to_string(i + 1)});
    syms["s" + std::to_string(length - 1)] = {{"type", "shape"}};
    return syms;
}

// The brackets balance, as in nested(3) giving [[[]]], so the text is well-formed JSON and depth
// is the one thing left to object to.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "[";
    for (int i = 0; i < depth; ++i) s += "]";
    return s;
}

// Captureless lambdas keep the rows independent of each other and of their order. The first column
// also becomes the test's name, so it has to stay distinct between rows.
const BadCase kBad[] = {
    // Malformed.
    {"empty input", [] { return std::vector<std::uint8_t>{}; }, "not valid JSON"},
    {"cut short", [] { return bytesOf(std::string(R"({"format":"svart","vers)")); }, "not valid JSON"},
    {"not UTF-8", [] { return bytesOf(std::string("{\"format\":\"sv\xff\xfe\"}")); }, "not valid JSON"},
    {"bytes after the document", [] { return bytesOf(minimalPackage().dump() + " {}"); }, "not valid JSON"},
    {"bytes after a NUL", [] { return bytesOf(minimalPackage().dump() + std::string("\0{}", 3)); },
     "a NUL byte at offset"},
    {"a NUL at the very end", [] { return bytesOf(minimalPackage().dump() + std::string(1, '\0')); },
     "a NUL byte at offset"},
    {"a member named twice", [] { return bytesOf(R"({"format":"svart","format":"svart")" + minimalPackage().dump().substr(1)); },
     "duplicate member 'format'"},
    {"a symbol defined twice",
     [] { return withText([](std::string& t) { replaceOnce(t, R"("symbols":{)", R"("symbols":{"box":{"type":"shape"},)"); }); },
     "symbols: duplicate member 'box'"},
    {"a member twice inside a list",
     [] {
         // The repeated member sits in an object inside two arrays, so the expected path shows
         // that the duplicate check keeps track of list positions as well as member names.
         return withText([](std::string& t) { replaceOnce(t, R"({"symbol":"box"})", R"({"symbol":"box","symbol":"box"})"); });
     },
     "symbols.main.frames[0].children[0]: duplicate member 'symbol'"},
    {"top is an array", [] { return bytesOf(std::string("[1,2]")); }, "expected an object"},
    {"wrong format tag", [] { return edited([](json& j) { j["format"] = "zip"; }); }, "not an art package"},
    {"newer version", [] { return edited([](json& j) { j["version"] = 2; }); }, "unsupported format version 2"},
    {"version as text", [] { return edited([](json& j) { j["version"] = "1"; }); }, "version: expected an integer"},
    {"no symbols", [] { return edited([](json& j) { j.erase("symbols"); }); }, "missing member 'symbols'"},
    {"frames not an array", [] { return edited([](json& j) { j["symbols"]["main"]["frames"] = 3; }); },
     "symbols.main.frames: expected an array"},
    {"x as text", [] { return edited([](json& j) { mainFrame(j)["children"][0]["x"] = "10"; }); },
     "children[0].x: expected a number"},
    {"alpha above 1", [] { return edited([](json& j) { mainFrame(j)["children"][0]["alpha"] = 2; }); },
     "alpha: out of range"},
    {"matrix and x together",
     [] { return edited([](json& j) { mainFrame(j)["children"][0]["matrix"] = {1, 0, 0, 1, 0, 0}, mainFrame(j)["children"][0]["x"] = 1; }); },
     "not both"},
    {"matrix of five", [] { return edited([](json& j) { mainFrame(j)["children"][0]["matrix"] = {1, 0, 0, 1, 0}; }); },
     "expected a matrix"},
    {"misspelt member", [] { return edited([](json& j) { j["symbols"]["box"]["graphics"][0]["colour"] = 1; }); },
     "unknown member 'colour'"},
    {"bad colour", [] { return edited([](json& j) { j["symbols"]["box"]["graphics"][0]["color"] = "#GG0000"; }); },
     "expected a colour"},
    {"unknown drawing command",
     [] { return edited([](json& j) { j["symbols"]["box"]["graphics"][1]["op"] = "drawStar"; }); },
     "unknown drawing command 'drawStar'"},
    {"unknown symbol type", [] { return edited([](json& j) { j["symbols"]["box"]["type"] = "button"; }); },
     "unknown symbol type 'button'"},
    {"unknown action", [] { return edited([](json& j) { mainFrame(j)["actions"] = {{{"do", "eval"}}}; }); },
     "unknown action 'eval'"},
    {"goto with frame and label",
     [] { return edited([](json& j) { mainFrame(j)["actions"] = {{{"do", "gotoAndStop"}, {"frame", 1}, {"label", "a"}}}; }); },
     "exactly one of 'frame' and 'label'"},
    {"duplicate child key",
     [] { return edited([](json& j) { mainFrame(j)["children"].push_back({{"symbol", "box"}, {"key", "#0:box"}}); }); },
     "duplicate child key '#0:box'"},
    {"bad base64",
     [] { return edited([](json& j) { j["bitmaps"] = {{{"id", "b"}, {"data", "iVBO*w0K"}}}; }); },
     "bitmaps[0].data: bad base64"},
    {"bitmap bytes not an image",
     [] { return edited([](json& j) { j["bitmaps"] = {{{"id", "b"}, {"data", b64("hello, world")}}}; }); },
     "bitmaps.b: not a PNG or JPEG image"},
    {"broken PNG",
     [] { return edited([](json& j) { j["bitmaps"] = {{{"id", "b"}, {"data", b64(pngHeader(4, 4))}}}; }); },
     "bitmaps.b: bad image bytes"},
    {"sound bytes of another format",
     [] { return edited([](json& j) { j["sounds"] = {{{"id", "s"}, {"format", "ogg"}, {"data", b64(wavBytes())}}}; }); },
     "the bytes are not ogg data"},
    {"unknown sound format",
     [] { return edited([](json& j) { j["sounds"] = {{{"id", "s"}, {"format", "midi"}, {"data", b64(wavBytes())}}}; }); },
     "expected mp3, wav or ogg"},
    {"font bytes not a font",
     [] { return edited([](json& j) { j["fonts"] = {{{"name", "f"}, {"data", b64("not a font at all")}}}; }); },
     "not a TrueType or OpenType font"},
    {"duplicate bitmap id",
     [] {
         return edited([](json& j) {
             // Neither "x" nor "y" is an image, yet the duplicate id is the expected reason, so
             // ids have to be compared before the first entry's bytes are judged.
             j["bitmaps"] = {{{"id", "b"}, {"data", b64("x")}}, {{"id", "b"}, {"data", b64("y")}}};
         });
     },
     "duplicate bitmap 'b'"},

    // Oversized.
    {"file past the byte cap", [] { return std::vector<std::uint8_t>(ArtLimits::MAX_FILE_BYTES + 1, ' '); },
     "package too large"},
    {"bitmap wider than the cap",
     [] { return edited([](json& j) { j["bitmaps"] = {{{"id", "b"}, {"data", b64(pngHeader(5000, 10))}}}; }); },
     "image too large (5000x10"},
    {"a span past the frame cap", [] { return edited([](json& j) { mainFrame(j)["span"] = 10001; }); },
     "span: out of range"},
    {"frames past the cap in total",
     [] {
         return edited([](json& j) {
             // Each span of 6000 is acceptable alone, but together they make a clip of 12000
             // frames. The cap therefore has to apply to the sum over the entries.
             j["symbols"]["main"]["frames"] = {{{"span", 6000}}, {{"span", 6000}}};
         });
     },
     "too many frames"},
    {"frames past the package cap",
     [] {
         return edited([](json& j) {
             // 21 clips of 10000 frames add 210000 to the package. No clip breaks its own cap,
             // since a span is refused only from 10001, so just the package-wide sum can object.
             for (int i = 0; i < 21; ++i)
                 j["symbols"]["long" + std::to_string(i)] = {{"type", "clip"}, {"frames", {{{"span", 10000}}}}};
         });
     },
     "too many frames in the package"},
    {"children past the cap",
     [] {
         return edited([](json& j) {
             json kids = json::array();
             // 1001 is one past the limit named in the expected message, which pins the boundary
             // from above.
             for (int i = 0; i < 1001; ++i) kids.push_back({{"symbol", "box"}});
             mainFrame(j)["children"] = kids;
         });
     },
     "children: too many entries (1001, at most 1000)"},
    {"placements past the package cap",
     [] {
         return edited([](json& j) {
             json kids = json::array();
             for (int i = 0; i < 300; ++i) kids.push_back({{"symbol", "box"}});
             // 300 children held for 1000 frames count as 300000 placements. The span has to
             // multiply the count: the next row lists 2000 children across two clips and is
             // refused for another reason.
             j["symbols"]["main"]["frames"] = {{{"span", 1000}, {"children", kids}}};
         });
     },
     "too many child placements"},
    {"an instance of a million objects",
     [] {
         return edited([](json& j) {
             std::vector<std::string> thousandB(1000, "b"), thousandBox(1000, "box");
             // Both lists hold the permitted 1000 children, but main makes 1000 b clips with 1000
             // boxes each, so one instance would need over a million objects. A small file can
             // thus describe a huge tree, and the size has to be worked out before anything is
             // built.
             j["symbols"]["main"] = clipPlacing(thousandB);
             j["symbols"]["b"] = clipPlacing(thousandBox);
         });
     },
     "more than 100000 objects"},

    {"an instance of ten million drawing commands",
     [] {
         return edited([](json& j) {
             // 1000 rectangles, placed 1000 times by one frame and 10 times over.
             json rects = json::array();
             for (int i = 0; i < 1000; ++i) rects.push_back({{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}});
             j["symbols"]["box"]["graphics"] = rects;
             j["symbols"]["b"] = clipPlacing(std::vector<std::string>(1000, "box"));
             // One instance holds 10 b clips and 10000 boxes, about 10000 objects and well under
             // the cap of 100000. The boxes repeat 1000 commands each, which makes 10 million, so
             // the command cap is what answers.
             j["symbols"]["main"] = clipPlacing(std::vector<std::string>(10, "b"));
         });
     },
     "more than 1000000 drawing commands"},
    {"drawing commands past the package cap",
     [] {
         json cmds = json::array();
         for (int i = 0; i < 100000; ++i) cmds.push_back({{"op", "endFill"}});
         return edited([&](json& j) {
             // 11 shapes of 100000 commands make 1100000. The edit places none of them, so the
             // total must be taken over the symbols defined and not over what the root would draw.
             // Capturing cmds by reference works because edited() runs the lambda before it
             // returns.
             for (int i = 0; i < 11; ++i) j["symbols"]["g" + std::to_string(i)] = {{"type", "shape"}, {"graphics", cmds}};
         });
     },
     "too many drawing commands in the package"},

    // Too deep.
    {"JSON nested past the cap", [] { return edited([](json& j) { j["name"] = json::parse(nested(70)); }); },
     "JSON nested too deeply"},
    {"JSON nested thousands deep", [] { return bytesOf(nested(100000)); }, "JSON nested too deeply"},
    {"symbols nested 33 levels",
     [] {
         return edited([](json& j) {
             // Replaces the whole symbol table, main included, so the root has to be moved to s0
             // as well; otherwise the missing root could be reported instead.
             j["symbols"] = chain(33);
             j["root"] = "s0";
         });
     },
     "nested too deeply (more than 32 levels)"},

    // Self-referencing.
    {"a clip placing itself",
     [] { return edited([](json& j) { mainFrame(j)["children"].push_back({{"symbol", "main"}}); }); },
     "contains itself (through main -> main)"},
    {"a loop through three clips",
     [] {
         return edited([](json& j) {
             j["symbols"]["a"] = clipPlacing({"b"});
             j["symbols"]["b"] = clipPlacing({"c"});
             // The box placed first is a dead end and must not show up in the reported path, which
             // lists only the symbols on the loop. The edit leaves main alone, so the loop has to
             // be found without starting from the root.
             j["symbols"]["c"] = clipPlacing({"box", "a"});
         });
     },
     "contains itself (through a -> b -> c -> a)"},

    // Naming what it does not hold.
    {"a placement of an unknown symbol",
     [] { return edited([](json& j) { mainFrame(j)["children"].push_back({{"symbol", "ghost"}}); }); },
     "places unknown symbol 'ghost'"},
    {"a goto to an unknown label",
     [] { return edited([](json& j) { mainFrame(j)["actions"] = {{{"do", "gotoAndPlay"}, {"label", "nowhere"}}}; }); },
     "goto to unknown label 'nowhere'"},
    {"a goto past the last frame",
     [] {
         return edited([](json& j) {
             // The single entry is stretched to three frames, so frame 4 is the first one past the
             // end. Goto targets count frames from 1, not entries in the list.
             mainFrame(j)["span"] = 3;
             mainFrame(j)["actions"] = {{{"do", "gotoAndStop"}, {"frame", 4}}};
         });
     },
     "goto to frame 4 past the end (the clip has 3 frames)"},
    {"an unknown frame sound", [] { return edited([](json& j) { mainFrame(j)["sound"] = "click"; }); },
     "unknown sound 'click'"},
    {"a bitmap symbol of an unknown bitmap",
     [] { return edited([](json& j) { j["symbols"]["pic"] = {{"type", "bitmap"}, {"bitmap", "nope"}}; }); },
     "symbols.pic.bitmap: unknown bitmap 'nope'"},
    {"a bitmap fill of an unknown bitmap",
     [] { return edited([](json& j) { j["symbols"]["box"]["graphics"][0] = {{"op", "beginBitmapFill"}, {"bitmap", "nope"}}; }); },
     "unknown bitmap 'nope'"},
    {"a missing root", [] { return edited([](json& j) { j["root"] = "stage"; }); },
     "the root symbol 'stage' does not exist"},
    {"a root that is not a clip", [] { return edited([](json& j) { j["root"] = "box"; }); }, "is not a clip"},
    {"duplicate labels",
     [] { return edited([](json& j) { j["symbols"]["main"]["frames"] = {{{"label", "on"}}, {{"label", "on"}}}; }); },
     "duplicate label 'on'"},
};

// Adds no state of its own; it exists to carry the row as the test parameter.
class Refusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(Refusal, NamesTheFault) {
    auto bytes = GetParam().bytes();
    std::string error;
    // The error string is checked with EXPECT rather than ASSERT below, so if a bad package is
    // accepted the output still shows what the parser wrote.
    auto pkg = ArtPackage::parse(bytes, "bad.svart", &error);
    EXPECT_EQ(pkg, nullptr);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << "error was: " << error;
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores: "not UTF-8" turns into not_UTF_8. Two descriptions that differ only in punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(BadPackages, Refusal, ::testing::ValuesIn(kBad), [](const auto& test) {
    std::string n;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* c = test.param.what; *c; ++c) n += std::isalnum((unsigned char)*c) ? *c : '_';
    return n;
});

TEST(Acceptance, TheFixtureItselfAndTheBoundariesAreAccepted) {
    std::string error;
    EXPECT_NE(ArtPackage::parse(bytesOf(minimalPackage()), "ok", &error), nullptr) << error;

    // 32 levels of symbols are allowed; 33 were refused above.
    json j = minimalPackage();
    j["symbols"] = chain(32);
    // chain() leaves no main in the table, so the root has to name the top of the chain.
    j["root"] = "s0";
    EXPECT_NE(ArtPackage::parse(bytesOf(j), "ok", &error), nullptr) << error;

    // A goto to the very last frame, and by label.
    j = minimalPackage();
    // A span of 2 plus one single frame makes three frames, so frame 3 is the last and also the
    // one labelled "end". The first goto points forward to it and the second points at its own
    // frame.
    j["symbols"]["main"]["frames"] = {{{"span", 2}, {"actions", {{{"do", "gotoAndStop"}, {"frame", 3}}}}},
                                      {{"label", "end"}, {"actions", {{{"do", "gotoAndPlay"}, {"label", "end"}}}}}};
    EXPECT_NE(ArtPackage::parse(bytesOf(j), "ok", &error), nullptr) << error;

    // The same symbol placed many times is not a cycle.
    j = minimalPackage();
    // a is reached twice from main, and box through both a and main. A cycle check that refused
    // any symbol it had met before would fail here; only meeting one that is still open on the
    // current path counts.
    j["symbols"]["main"] = clipPlacing({"a", "a", "box"});
    j["symbols"]["a"] = clipPlacing({"box", "box"});
    EXPECT_NE(ArtPackage::parse(bytesOf(j), "ok", &error), nullptr) << error;
}

// A file that cannot be opened takes the same route as bad content: a null result and a message,
// here with the path in it.
TEST(Acceptance, MissingFileIsAnErrorNotACrash) {
    std::string error;
    EXPECT_EQ(ArtPackage::fromFile("/nonexistent/dir/none.svart", &error), nullptr);
    EXPECT_NE(error.find("cannot open /nonexistent/dir/none.svart"), std::string::npos) << error;
}

} // namespace
