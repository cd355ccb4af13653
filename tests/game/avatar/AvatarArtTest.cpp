// The avatar art contract: the category table, and the stand-in package
// built with the program, checked as the code will use it.
#include "tests/game/avatar/FigureFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/asset/AssetManager.h"
#include "game/avatar/AvatarConstants.h"
#include "game/boutique/BoutiqueModel.h"
#include "game/main/Services.h"
#include "game/util/Tracer.h"

#include <fstream>
#include <set>

using game::AvatarConstants;

namespace {

// Reads the package as plain JSON, so a test can take pieces out before it is parsed as art. Each
// call reads the file again, which keeps one test's edits out of the next. If the file can't be
// read, the JSON parser throws and the test fails there.
nlohmann::json builtAvatarJson() {
    std::ifstream in(figuretest::artFolder() + "/avatar_3_22.svart");
    return nlohmann::json::parse(in);
}

// Sends the JSON through the real package parser, so an edited package is judged like a loaded
// one. The check is an EXPECT because ASSERT can't be used in a function that returns a value.
// Callers get null when parsing fails.
std::shared_ptr<rt::MovieClip> rootOf(const nlohmann::json& pkg) {
    std::string text = pkg.dump(), error;
    auto parsed = rt::ArtPackage::parse(std::vector<std::uint8_t>(text.begin(), text.end()), "avatar_3_22", &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? parsed->root() : nullptr;
}

} // namespace

TEST(AvatarTables, EveryCategoryFindsItsLayer) {
    const auto& dict = AvatarConstants::container_dict();
    // 29 categories share 22 layers, so several of them name the same one.
    EXPECT_EQ(dict.size(), 29u);
    struct Case {
        const char* category;
        const char* layer;
    };
    // Hair, eyes, lips, eyebrows and colours are categories without an item layer. Lookup is
    // exact: "Dress_long" and the plural "hats" find nothing, and an unknown or empty category
    // gives an empty name instead of an error.
    for (const Case& c : std::vector<Case>{{"dress_long", "dress_mc"},   {"dress_short", "dress_mc"},
                                           {"coats", "jacket_mc"},       {"jacket", "jacket_mc"},
                                           {"shorts", "bottom_mc"},      {"glasses", "mask_mc"},
                                           {"blouses", "tops_mc"},       {"belts", "belt1_mc"},
                                           {"bathing_suits", "bathing_suit_mc"}, {"leashes", "leash_mc"},
                                           {"dogs", "pet_mc"},           {"exotics", "pet_mc"},
                                           {"pet_models", "pet_mc"},     {"hair_styles", ""},
                                           {"eyes", ""},                 {"lips", ""},
                                           {"eyebrows", ""},             {"colors", ""},
                                           {"hats", ""},                 {"Dress_long", ""},
                                           {"", ""}})
        EXPECT_EQ(AvatarConstants::layer_for(c.category), c.layer) << c.category;
    const auto& list = AvatarConstants::container_list();
    // The set drops repeats, so finding 22 names in both the list and the set shows that no layer
    // is listed twice.
    std::set<std::string> layers(list.begin(), list.end());
    EXPECT_EQ(list.size(), 22u);
    EXPECT_EQ(layers.size(), 22u);
    EXPECT_EQ(list.front(), "dress_mc");
    EXPECT_EQ(list.back(), "pet_mc");
    // Ties the two tables together: a category that points to a layer outside the list fails here
    // by name.
    for (const auto& [category, layer] : dict) EXPECT_TRUE(layers.count(layer)) << category;
}

TEST(AvatarArt, TheBuiltPackageKeepsTheContract) {
    auto root = rootOf(builtAvatarJson());
    ASSERT_TRUE(root);
    // check_art returns one message for each fault, so an empty list means that the package
    // passes.
    EXPECT_EQ(AvatarConstants::check_art(root), std::vector<std::string>{});
    EXPECT_EQ(root->currentFrameLabel(), "");
}

TEST(AvatarArt, ThePackageLackingALayerOrAColourClipFails) {
    {
        auto pkg = builtAvatarJson();
        auto& children = pkg["symbols"]["asset"]["frames"][0]["children"];
        // The layer is found by its name and not by its place. The empty default lets children
        // without a name pass through the comparison.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i].value("name", "") == "leash_mc") children.erase(i);
        auto faults = AvatarConstants::check_art(rootOf(pkg));
        // One piece of damage must give one message. A second one would mean that the checker also
        // complains about something that is in order.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0], "item layer leash_mc is missing");
    }
    {
        auto pkg = builtAvatarJson();
        // Hair frame 30 keeps only what sits above its colour clip.
        auto& frame = pkg["symbols"]["hair"]["frames"][29]["children"];
        // Messages count frames from 1, so index 29 is frame 30. Child 0 is the colour clip, and
        // erasing it moves the next child to the front, where the checker expects a colour clip.
        frame.erase(0);
        auto faults = AvatarConstants::check_art(rootOf(pkg));
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0], "hair_mc frame 30 has no colour clip as its first child");
    }
    {
        auto pkg = builtAvatarJson();
        // Lips frame 3 reuses frame 2's colour clip.
        auto& frames = pkg["symbols"]["lips"]["frames"];
        // Index 2 is frame 3 and index 1 is frame 2. The copied entry leaves frame 3 with a first
        // child, so only the comparison with the frame before can catch the fault.
        frames[2]["children"][0] = frames[1]["children"][0];
        auto faults = AvatarConstants::check_art(rootOf(pkg));
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0], "lips_mc frame 3 keeps the colour clip of the frame before");
    }
}

using AvatarArtDrawn = figuretest::FigureFixture;

// Two requests give two clips; the styles show as frames, in their colours.
TEST_F(AvatarArtDrawn, EachRequestGetsItsOwnClipDrawnInTheTableColours) {
    std::vector<std::shared_ptr<rt::MovieClip>> clips;
    for (int i = 0; i < 2; ++i)
        requestAvatar([&](const std::shared_ptr<rt::MovieClip>& clip) { clips.push_back(clip); });
    ASSERT_TRUE(until([&] { return clips.size() == 2; }));
    EXPECT_NE(clips[0], clips[1]);
    // The layers inside must differ as well as the clips around them, or art put on one figure
    // would show on the other.
    EXPECT_NE(clips[0]->getChildByName("dress_mc"), clips[1]->getChildByName("dress_mc"));

    auto model = std::make_shared<game::BoutiqueModel>();
    // Hands over the clip by calling the model's load call-back directly, so the model needs no
    // request of its own here.
    model->assetLoaded(clips[0], "");
    auto styles = std::make_shared<game::Styles>();
    styles->set_skin(3);
    styles->set_hair_color(5);
    model->set_styles(styles);
    auto bmp = draw(clips[0]);
    // The picture is left in the build folder for a person to look at; no check reads it.
    bmp->writePNG(std::string(SV_BINARY_DIR) + "/avatar_bare.png");
    // getPixel32 includes alpha, so 0 means a fully transparent pixel and not a black one.
    EXPECT_EQ(bmp->getPixel32(2, 2), 0u) << "a corner is clear";
    EXPECT_EQ(rgb(bmp->getPixel32(100, 110)), "#EDC09D") << "bare skin 3 at the neck";
    EXPECT_EQ(rgb(bmp->getPixel32(100, 24)), "#D9B26A") << "hair colour 5 on the crown";

    // Hair frame 59 is the figure without hair, whatever the colour.
    model->set_avatar_hairstyle(59);
    model->set_avatar_haircolor(7);
    auto bald = draw(clips[0]);
    // This point showed hair colour 5 before. It is clear now, while the point 16 pixels below has
    // the skin colour, so the hair went and the head stayed.
    EXPECT_EQ(bald->getPixel32(100, 24), 0u);
    EXPECT_EQ(rgb(bald->getPixel32(100, 40)), "#EDC09D");
}

namespace {

// Keeps only the clip and ignores the other two arguments. A null clip at the end of a test means
// that no art was delivered.
struct KeepModel : game::BoutiqueModelRequester {
    std::shared_ptr<rt::MovieClip> clip;
    void set_boutique_model(const std::shared_ptr<rt::MovieClip>& c, const std::shared_ptr<game::BoutiqueModelDataObject>&,
                            const std::shared_ptr<game::BoutiqueModel>&) override {
        clip = c;
    }
};

} // namespace

// A figure or a mannequin let go while its package is on its way hears
// nothing of it; the package is cached all the same, and the next figure
// gets its clip inside the request.
TEST_F(AvatarArtDrawn, ArtArrivingAfterItsFigureHasGoneReachesNobody) {
    // The requesters are made outside the block and outlive it. If they hear nothing, that is
    // because the figure and the model have gone, not because they have.
    auto figureRequester = std::make_shared<figuretest::KeepClip>();
    auto modelRequester = std::make_shared<KeepModel>();
    {
        auto figure = game::AvatarController::create();
        figure->get_avatar_mc_for(figureRequester);
        auto model = std::make_shared<game::BoutiqueModel>();
        model->get_boutique_model_for(modelRequester, std::make_shared<game::BoutiqueModelDataObject>());
    }
    auto& cache = game::AssetManager::getInstance();
    // Without this check the test could pass for the wrong reason: it shows that the load was
    // still under way when the figure and the model were let go.
    ASSERT_TRUE(cache.isWaiting(AvatarConstants::avatar_url()));
    ASSERT_TRUE(until([&] { return cache.isCached(AvatarConstants::avatar_url()); }));
    // Two more frames give a late delivery the chance to show itself.
    loop->stepFrames(2);
    EXPECT_EQ(figureRequester->calls, 0);
    EXPECT_FALSE(modelRequester->clip);

    auto next = game::AvatarController::create();
    next->get_avatar_mc_for(figureRequester);
    // The loop has not run since the request, so the one call must have come from inside it.
    EXPECT_EQ(figureRequester->calls, 1);
    EXPECT_EQ(next->get_avatar_mc(), figureRequester->clip);
}

// Without the package the figure and the mannequin stay bare and the load
// is traced; nothing is kept, so a later request loads it again.
TEST_F(AvatarArtDrawn, AMissingPackageLeavesFiguresWithoutAClip) {
    // Pointing the art folder at a path that doesn't exist makes the load fail while the address
    // itself stays the same.
    game::Services::getInstance().artFolder = figuretest::artFolder() + "/no-such-folder";
    auto figure = game::AvatarController::create();
    auto figureRequester = std::make_shared<figuretest::KeepClip>();
    figure->get_avatar_mc_for(figureRequester);
    auto model = std::make_shared<game::BoutiqueModel>();
    auto modelRequester = std::make_shared<KeepModel>();
    model->get_boutique_model_for(modelRequester, std::make_shared<game::BoutiqueModelDataObject>());
    auto& cache = game::AssetManager::getInstance();
    // The requesters are not called on failure, so the test watches the cache instead: the load is
    // over once nobody waits for the address.
    ASSERT_TRUE(until([&] { return !cache.isWaiting(AvatarConstants::avatar_url()); }));
    EXPECT_FALSE(figure->get_avatar_mc());
    EXPECT_EQ(figureRequester->calls, 0);
    EXPECT_FALSE(modelRequester->clip);
    // The figure and the model wait for the same address, yet each writes its own line under its
    // own name.
    const std::string& log = game::Tracer::getOutput();
    EXPECT_NE(log.find("AvatarController > the avatar art failed to load : " + AvatarConstants::avatar_url()),
              std::string::npos);
    EXPECT_NE(log.find("BoutiqueModel > the avatar art failed to load : " + AvatarConstants::avatar_url()),
              std::string::npos);

    // Only the folder is put right; the figure and its requester are the ones that failed before.
    // A figure must therefore be able to ask again after a failed load.
    game::Services::getInstance().artFolder = figuretest::artFolder();
    figure->get_avatar_mc_for(figureRequester);
    ASSERT_TRUE(until([&] { return figureRequester->calls == 1; }));
    EXPECT_EQ(figure->get_avatar_mc(), figureRequester->clip);
}
