// The shop and catalog requests against the local server (seeded, faults on
// demand): each reply as the server sends it for the id asked, the catalog
// list from the catalog host, the items of a shop look only while the
// player is still in the shop and its receiver lives, and the category
// requests' fail callbacks.
#include "tests/game/common/GameFixture.h"
#include "tests/game/data/SeededServer.h"

#include "game/cities/BoutiqueDataObject.h"
#include "game/data/DataManager.h"
#include "game/data/ReplyForm.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Settings.h"

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

using game::Constants;
using game::DataManager;

namespace {

// Stands for the figure of a look shop.
struct LookReceiver {
    std::optional<std::string> got;
    // get_boutique_look_xml takes no callback, so a look reply reaches the test through this
    // method on the receiver. Storing the text in an optional keeps "nothing arrived" apart from
    // an empty document.
    void set_boutique_look_items_xml(const rt::XmlDocument& xml) { got = xml.toString(); }
};

// Two servers are within reach of the tests. SetUp points both hosts at the seeded one, whose real
// replies are compared with what the client hands on, while the inherited recording server is
// switched in with pointAt when a test must see the requests themselves.
class CatalogRequests : public gametest::GameFixture {
protected:
    static gametest::LocalServer& live() { return gametest::seededServer(); }
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(live().ok()) << live().error();
        pointAt(live().url(), live().url());
        main = game::Main::getInstance();
        // Look replies are dropped outside this section, so without it the look requests below
        // would never deliver.
        main->current_section = "boutique";
        dm = DataManager::create(main);
        DataManager::user_id = "catalog0guest";
    }
    void TearDown() override {
        // The client goes before the base fixture is torn down, the reverse of the order in SetUp.
        DataManager::resetForTests();
        GameFixture::TearDown();
    }
    // The game server and the catalog host.
    void pointAt(const std::string& application, const std::string& catalog) {
        game::Settings s;
        std::string error;
        ASSERT_TRUE(s.pointAtServer(application, &error)) << error;
        s.catalogHost = catalog.substr(catalog.find("//") + 2);
        // The settings go in before the constants are created, so that addresses such as
        // SERVER_CATALOG_XML are built from the new hosts.
        Constants::useSettings(s);
        Constants::createMainConstants();
    }
    // What the server itself answers at that path.
    static std::string direct(const std::string& pathAndQuery) { return live().get(pathAndQuery); }
    // Expected XML goes through the same parse and toString as the received document, so
    // differences of layout in the raw body don't count. A body that does not parse fails the test
    // here and yields an empty string.
    static std::string xmlText(const std::string& body) {
        auto doc = game::ReplyForm::xml(body);
        EXPECT_TRUE(doc) << body.substr(0, 200);
        return doc ? doc->toString() : std::string();
    }
    bool until(const std::function<bool()>& pred) { return waitFor(pred, 8000); }

    std::shared_ptr<game::Main> main;
    std::shared_ptr<DataManager> dm;
};

TEST_F(CatalogRequests, EachRequestHandsOnWhatTheServerHasForTheIdAsked) {
    // Two shops of each kind, so that a wrong or missing id shows.
    for (std::int64_t shop : {13, 1}) {
        auto bdo = std::make_shared<game::BoutiqueDataObject>();
        bdo->id = shop;
        std::shared_ptr<game::BoutiqueDataObject> gotRecord;
        std::optional<std::string> text;
        dm->get_boutique_data(bdo, [&](const game::BoutiqueDataPtr& b, const std::string& t) {
            gotRecord = b;
            text = t;
        });
        ASSERT_TRUE(until([&] { return text.has_value(); })) << shop;
        // Shared pointers compare by address, so this asks for the very record passed in, not an
        // equal copy.
        EXPECT_EQ(gotRecord, bdo);
        EXPECT_EQ(*text, direct("/testing/json/boutique_data.php?boutique_id=" + std::to_string(shop)));
        EXPECT_NE(text->find("\"models\""), std::string::npos) << *text;
    }
    for (const char* shop : {"100", "101"}) {
        // The receiver's type plays no part here. The int merely has to stay alive until the reply
        // arrives, since the list is withheld from a receiver that has gone.
        auto receiver = std::make_shared<int>(0);
        std::optional<std::string> got;
        dm->get_items_xml(shop, receiver, [&](const rt::XmlDocument& xml) { got = xml.toString(); });
        ASSERT_TRUE(until([&] { return got.has_value(); })) << shop;
        EXPECT_EQ(*got, xmlText(direct(std::string("/testing/xml/boutique_items.php?boutique_id=") + shop)));
        EXPECT_NE(got->find("<ITEM>"), std::string::npos) << *got;
    }
    for (int look : {3, 12}) {
        auto figure = std::make_shared<LookReceiver>();
        dm->get_boutique_look_xml(std::to_string(look), figure);
        ASSERT_TRUE(until([&] { return figure->got.has_value(); })) << look;
        EXPECT_EQ(*figure->got, xmlText(direct("/testing/xml/boutique_look_items.php?id=" + std::to_string(look))));
    }
    std::optional<rt::JsonValue> decor;
    dm->get_boutique_decor(21, [&](const rt::JsonValue& list) { decor = list; });
    ASSERT_TRUE(until([&] { return decor.has_value(); }));
    ASSERT_EQ(decor->size(), 4u);
    EXPECT_EQ(decor->dump(), rt::JsonValue::parse(direct("/testing/json/boutique_decor.php?boutique_id=21"))->dump());
    // The optional tells an empty list that was delivered from a reply that never came; a plain
    // value would look the same in both cases.
    std::optional<rt::JsonValue> none;
    dm->get_boutique_decor(5, [&](const rt::JsonValue& list) { none = list; });
    ASSERT_TRUE(until([&] { return none.has_value(); }));
    EXPECT_EQ(none->size(), 0u) << "a shop without decor has an empty catalog";
}

TEST_F(CatalogRequests, CategoriesGoToSuccessOrFail) {
    struct Outcome {
        int ok = 0, failed = 0;
        rt::JsonValue data;
    };
    // One category request of either kind, counting how it ended.
    auto ask = [&](bool itemCategory, std::int64_t category) {
        // Both callbacks hold the outcome by shared pointer, so one that runs after ask has
        // returned, or a second time, still has a live counter to raise.
        auto o = std::make_shared<Outcome>();
        auto success = [o](const rt::JsonValue& d) {
            ++o->ok;
            o->data = d;
        };
        auto fail = [o] { ++o->failed; };
        if (itemCategory) dm->load_item_category(category, success, fail);
        else dm->load_decor_category(category, success, fail);
        return o;
    };
    auto decor = [&](std::int64_t category) { return ask(false, category); };
    auto items = [&](std::int64_t category) { return ask(true, category); };
    // This returns at the first callback of either kind, so by itself it can't show that no second
    // one follows.
    auto ended = [&](const std::shared_ptr<Outcome>& o) { return until([&] { return o->ok + o->failed > 0; }); };

    auto rugs = decor(2);
    ASSERT_TRUE(ended(rugs));
    ASSERT_EQ(rugs->ok, 1);
    EXPECT_EQ(rugs->data["decors"].size(), 8u);
    for (const auto& d : rugs->data["decors"].elements()) EXPECT_EQ(d["categoryName"].asText(), "rugs") << d.dump();

    auto shoes = items(8);
    ASSERT_TRUE(ended(shoes));
    ASSERT_EQ(shoes->ok, 1);
    EXPECT_GT(shoes->data["items"].size(), 0u);

    // A category the server does not know is a refusal (status -1070).
    auto unknown = decor(999);
    ASSERT_TRUE(ended(unknown));
    EXPECT_EQ(unknown->failed, 1);
    EXPECT_EQ(unknown->ok, 0);

    // Any ending but status 0 calls fail, once: a refusal, a body that is no
    // envelope, a broken transfer, an HTTP error.
    for (const char* fault : {"status:-1@1", "garbage@1", "close@1", "http:503@1"}) {
        for (const char* script : {"load_decor_category.php", "load_item_category.php"}) {
            ASSERT_TRUE(live().setFault(script, fault));
            // Categories 8 and 2 both succeeded above, so a failure here comes from the fault and
            // not from the category.
            auto o = std::string(script) == "load_item_category.php" ? items(8) : decor(2);
            ASSERT_TRUE(ended(o)) << script << " " << fault;
            // Leaves time for a surplus callback to show up, which would make failed 2 or ok 1.
            settle(50);
            EXPECT_EQ(o->failed, 1) << script << " " << fault;
            EXPECT_EQ(o->ok, 0) << script << " " << fault;
        }
    }
    // Neither callback is required.
    dm->load_item_category(8);
    dm->load_decor_category(999);
    settle(300);
}

TEST_F(CatalogRequests, TheCatalogListComesFromTheCatalogHost) {
    // The game server is the recording stand-in (which has no scripts); only
    // the catalog host is the real server.
    pointAt("http://127.0.0.1:" + std::to_string(server.port()), live().url());
    std::optional<std::string> got;
    auto receiver = std::make_shared<int>(0);
    dm->get_items_xml("101", receiver, [&](const rt::XmlDocument& xml) { got = xml.toString(); });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    EXPECT_NE(got->find("Backdrop"), std::string::npos);
    // With the two hosts on different servers, a list fetched from the game server would be
    // counted here.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(Constants::SERVER_CATALOG_XML, live().url() + "/testing/xml/");
}

TEST_F(CatalogRequests, RepliesForAReceiverThatHasGoneOrAShopLeftAreDropped) {
    struct Case {
        const char* what;
        const char* sectionAfterAsking;
        bool receiverKept;
        bool delivered;
    };
    const Case cases[] = {
        {"still in the shop", "boutique", true, true},
        {"the shop was left", "city", true, false},
        {"left for another shop's visit", "boutique_visit", true, false},
        {"the figure was destroyed", "boutique", false, false},
    };
    for (const auto& c : cases) {
        main->current_section = "boutique";
        auto figure = std::make_shared<LookReceiver>();
        // A weak pointer lets the test look at the figure afterwards without keeping it alive,
        // which would defeat the case where it is destroyed.
        std::weak_ptr<LookReceiver> watch = figure;
        bool arrived = false;
        // The same look is asked for in both forms, with a callback and with delivery to the
        // figure, and both must obey the same rule.
        dm->get_boutique_look_xml_to("5", figure, [&](const rt::XmlDocument&) { arrived = true; });
        dm->get_boutique_look_xml("5", std::weak_ptr<LookReceiver>(figure));
        main->current_section = c.sectionAfterAsking;
        if (!c.receiverKept) figure.reset();
        // Waits for the requests to end rather than for a delivery, because three of the four
        // cases must deliver nothing. It also keeps the callback from outliving the local flag it
        // refers to.
        ASSERT_TRUE(until([&] { return dm->inFlight() == 0; })) << c.what;
        settle(50);
        EXPECT_EQ(arrived, c.delivered) << c.what;
        if (auto f = watch.lock()) {
            EXPECT_EQ(f->got.has_value(), c.delivered) << c.what;
        }
    }

    // The catalog item list is handed on whatever the section, but not to a
    // receiver that has gone, nor when none was given.
    main->current_section = "city";
    // The permitted delivery adds 1 and each forbidden one 100, so a wrong total names its cause:
    // 101 means one of the forbidden callbacks ran, 201 both.
    int delivered = 0;
    auto shop = std::make_shared<int>(0);
    dm->get_items_xml("101", shop, [&](const rt::XmlDocument&) { ++delivered; });
    auto gone = std::make_shared<int>(0);
    dm->get_items_xml("101", gone, [&](const rt::XmlDocument&) { delivered += 100; });
    gone.reset();
    dm->get_items_xml("101", {}, [&](const rt::XmlDocument&) { delivered += 100; });
    ASSERT_TRUE(until([&] { return dm->inFlight() == 0; }));
    settle(50);
    EXPECT_EQ(delivered, 1);
}

// An id containing "&" must be escaped when the query is built. Unescaped, "5&id=7" would reach
// the server as two id fields, 5 and 7, and the count below would be 2.
TEST_F(CatalogRequests, AnIdGivenAsTextStaysOneQueryValue) {
    // Both hosts are the recording server, because the check needs the query fields as they
    // arrived.
    pointAt("http://127.0.0.1:" + std::to_string(server.port()), "http://127.0.0.1:" + std::to_string(server.port()));
    server.reply("/testing/xml/boutique_look_items.php", {200, "<ITEMS/>"});
    server.reply("/testing/xml/boutique_items.php", {200, "<ITEMS/>"});
    auto figure = std::make_shared<LookReceiver>();
    dm->get_boutique_look_xml("5&id=7", figure);
    dm->get_items_xml("100&boutique_id=101", figure, [](const rt::XmlDocument&) {});
    ASSERT_TRUE(waitFor([&] { return countOf("boutique_look_items.php") == 1 && countOf("boutique_items.php") == 1; }));
    auto look = requestsTo("boutique_look_items.php")[0];
    EXPECT_EQ(look.queryFields.count("id"), 1u);
    EXPECT_EQ(field(look, "id"), "5&id=7");
    auto items = requestsTo("boutique_items.php")[0];
    EXPECT_EQ(items.queryFields.count("boutique_id"), 1u);
    EXPECT_EQ(field(items, "boutique_id"), "100&boutique_id=101");
    EXPECT_EQ(field(items, "user_id"), "catalog0guest");
}

} // namespace
