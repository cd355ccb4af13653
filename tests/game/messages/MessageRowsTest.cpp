// Message rows built from records with the message center's built art: the
// row of each type key and its answer button, the attachment line and its
// texts, an A-List add from a member and from someone else, the joined team,
// which pictures are asked for and at what address, and the rows that cannot
// be built. Server texts reach the fields as they are, never as markup.
#include "tests/game/ui/ShellViewFixture.h"

#include "game/asset/AssetManager.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/Team.h"
#include "game/data/UserData.h"
#include "game/messages/MessageCenter.h"
#include "game/messages/MessageDataObject.h"
#include "game/messages/MessageViewController.h"
#include "game/util/Tracer.h"
#include "rt/art/ArtPackage.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"

#include <gtest/gtest.h>

#include <filesystem>

using game::Constants;
using game::MessageCenter;
using game::MessageViewController;

namespace {

// Folder of the built art packages; SetUp looks for the message center's package here before it
// loads anything from it.
const std::filesystem::path kBuiltArt = std::filesystem::path(SV_BINARY_DIR) / "art";

// Reads the package from disk. A failed load is reported with its reason through EXPECT, which
// does not stop the test, so a null pointer can still go back to SetUp.
std::shared_ptr<const rt::ArtPackage> builtMessageCenter() {
    std::string error;
    auto pkg = rt::ArtPackage::fromFile((kBuiltArt / "message_center_3_29.svart").string(), &error);
    EXPECT_TRUE(pkg) << error;
    return pkg;
}

// Gives a named field's text, or "(no field)" when the child is missing or is not a text field.
// The marker keeps a missing field apart from an empty one: the friend_joined row expects an
// attachment text of "", which a missing field must not satisfy. The row itself must not be null.
std::string text(const std::shared_ptr<rt::MovieClip>& row, const char* name) {
    auto f = std::dynamic_pointer_cast<rt::TextField>(row->getChildByName(name));
    return f ? f->text() : "(no field)";
}

// Sets up a player "1001", a message center that already holds the built package, and one team
// with id 3. Each test then turns records into rows with make_message and inspects the row, the
// record it came from, the art cache and the trace.
class MessageRows : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        // The base fixture is set up before this check because TearDown runs after a skip as well
        // and tears the base down.
        if (!std::filesystem::exists(kBuiltArt / "message_center_3_29.svart"))
            GTEST_SKIP() << "the art packages are not built";
        dm = game::DataManager::create(main);
        // The same id that record() writes as the receiver, so the messages are addressed to this
        // player.
        game::DataManager::user_id = "1001";
        user = game::UserData::getInstance();
        center = MessageCenter::getInstance();
        // The package is handed over directly, so rows can be built at once with no loading to
        // wait for.
        center->package_loaded(builtMessageCenter());
        // The only team on offer. A joined_team text of "3" finds it, while "9" finds none.
        game::Team team;
        team.id = 3;
        team.name = "Velvet Vipers";
        team.icon_url = Constants::SERVER_IMAGES + "teams/vipers_icon.png";
        team.large_url = Constants::SERVER_IMAGES + "teams/vipers.png";
        dm->teams = std::vector<game::Team>{team};
    }
    void TearDown() override {
        game::UserData::resetForTests();
        ShellViewFixture::TearDown();
    }
    // A server message of that type from "Ann" (77) with `text`, and, when
    // `png` is given, an attachment (a Decor for the decor types) with that picture.
    static game::MessagePtr record(const std::string& type, const std::string& text = "Hello",
                                   const std::string& png = "") {
        auto m = std::make_shared<game::MessageDataObject>();
        m->id = 41;
        m->type = type;
        m->sender = "77";
        m->sender_name = "Ann";
        m->sender_pic = Constants::SERVER_IMAGES + "players/ann.png";
        m->receiver = "1001";
        m->text = text;
        // Without a picture the record gets neither an item nor an itemPng; the case of a gift
        // without an attachment relies on that.
        if (!png.empty()) {
            std::shared_ptr<game::PurchasableObject> item;
            // The attachment's class follows the type key, so a decor_gift carries a Decor and an
            // item_gift an Item. Both get id 17 and the same name, which lets the tests expect one
            // text for either.
            if (game::MessageTypes::is_decor_type(type)) item = std::make_shared<game::Decor>();
            else item = std::make_shared<game::Item>();
            item->id = 17;
            item->name = "Pearl earrings";
            m->item = item;
            m->itemPng = png;
        }
        return m;
    }
    // The addresses the rows asked the art cache for.
    static bool asked(const std::string& url) {
        // A request may be pending or already finished when the test looks, so either state
        // counts. An address asked for by an earlier row counts too, so a check that nothing was
        // asked needs an address no other row uses.
        auto& cache = game::AssetManager::getInstance();
        return cache.isWaiting(url) || cache.isCached(url);
    }

    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    std::shared_ptr<MessageCenter> center;
};

TEST_F(MessageRows, EachTypeKeyHasItsRowButtonAndAttachmentLine) {
    const std::string png = Constants::SERVER_ITEM_IMAGES + "earrings.png";
    struct Case {
        const char* type;
        const char* symbol;   // "" for no row
        const char* button;   // "" for none
        bool line;            // the attachment line
        const char* itemName; // what it shows
    };
    // One line per type key. Several keys share a symbol, as item_gift, decor_gift and free_item
    // do, while "gift" and "birthday_gift" have none and must give no row.
    const std::vector<Case> cases = {
        {"a_list_add", "a_list_add", "add_btn", true, "Accept ZuzadivIder reward and add them to your A-List"},
        {"boutique_earnings", "boutique_earnings", "accept_btn", false, ""},
        {"daily_free_item", "daily_free_item", "accept_btn", true, "Pearl earrings"},
        {"decor_gift", "free_item", "accept_btn", true, "Pearl earrings"},
        {"decor_request", "item_request", "buy_btn", true, "Pearl earrings"},
        {"friend_greeting", "friend_greeting", "share_heart_btn", true, "Jeweled Heart"},
        {"friend_joined", "friend_joined", "greet_btn", true, ""},
        {"friend_decor_purchase", "friend_purchase", "accept_btn", true, "Pearl earrings"},
        {"friend_purchase", "friend_purchase", "accept_btn", true, "Pearl earrings"},
        {"free_item", "free_item", "accept_btn", true, "Pearl earrings"},
        {"free_item_request", "free_item_request", "give_btn", true, "Pearl earrings"},
        {"gift", "", "", false, ""},
        {"item_gift", "free_item", "accept_btn", true, "Pearl earrings"},
        {"item_request", "item_request", "buy_btn", true, "Pearl earrings"},
        {"join_team", "join_team", "join_btn", false, ""},
        {"joined_team", "joined_team", "share_btn", true, "Tell your friends"},
        {"launch_boutique", "launch_boutique", "launch_btn", false, ""},
        {"plain_message", "plain_message", "", false, ""},
        {"perfume_gift", "perfume_gift", "thanks_btn", true, "Pearl earrings"},
        {"fashion_earnings", "fashion_earnings", "okay_btn", false, ""},
        {"thank_you_gift", "thank_you_gift", "accept_btn", true, "Pearl earrings"},
        {"birthday_gift", "", "", false, ""},
    };
    // Every button name used in the table above. A row must hold its own and none of the others,
    // so a new kind of button has to be added here too, or a stray one would go unnoticed.
    const std::vector<std::string> answers = {"add_btn", "accept_btn", "buy_btn", "share_heart_btn", "greet_btn",
                                              "give_btn", "join_btn", "share_btn", "launch_btn", "thanks_btn",
                                              "okay_btn"};
    // Markup in a server text is shown as it stands.
    const std::string markup = "<b>Sale</b> & <font color='#FF0000'>more</font>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageViewController::symbol_for(c.type), c.symbol);
        // A joined_team message carries a team id as its text, so it gets "3" in place of the
        // markup. All records get a picture, which also shows that rows such as plain_message draw
        // no attachment line even when an attachment is present.
        auto data = record(c.type, std::string(c.type) == "joined_team" ? "3" : markup, png);
        auto row = MessageViewController::make_message(data);
        if (!*c.symbol) {
            EXPECT_FALSE(row);
            // A refused record must not point at a view.
            EXPECT_TRUE(data->view.expired());
            continue;
        }
        // Stops the whole test, not just this case, because the lines below dereference the row.
        ASSERT_TRUE(row);
        EXPECT_EQ(data->view.lock(), row->view);
        // Compares by content. For plain_message the expected name is "", which equals no entry,
        // so none of the buttons may exist.
        for (const auto& b : answers) EXPECT_EQ(bool(row->view->getChildByName(b)), b == c.button) << b;
        for (const char* child : {"name_txt", "message_txt", "sender_pic", "delete_btn", "bg"})
            EXPECT_TRUE(row->view->getChildByName(child)) << child;
        EXPECT_EQ(bool(row->view->getChildByName("item_name_txt")), c.line);
        EXPECT_EQ(bool(row->view->getChildByName("item_pic")), c.line);
        if (c.line) {
            EXPECT_EQ(text(row->view, "item_name_txt"), c.itemName);
            EXPECT_EQ(row->item_name, c.itemName);
        }
        // The joined_team row replaces both the sender's name and the text with its own; the
        // pictures test checks those.
        if (std::string(c.type) != "joined_team") {
            EXPECT_EQ(text(row->view, "message_txt"), markup);
            EXPECT_EQ(text(row->view, "name_txt"), "Ann");
        }
        auto format = std::dynamic_pointer_cast<rt::TextField>(row->view->getChildByName("message_txt"))
                          ->defaultTextFormat();
        // The format's fields are optional, so an unset font or weight fails here as well as a
        // wrong one.
        EXPECT_EQ(format.font, std::optional<std::string>("Arial"));
        EXPECT_EQ(format.bold, std::optional<bool>(true));
    }
}

TEST_F(MessageRows, AnAListAddFromAMemberOffersTheRewardAndNoPreviewOfLooks) {
    struct Case {
        bool member;
        const char* shown;
        const char* itemName;
        bool previewButton;
    };
    // For a member, ", please add me to yours" is cut out at both places, which leaves "Ann added
    // you to their A-List! Hi!". For anyone else the text stays whole.
    const Case cases[] = {
        {true, "Ann added you to their A-List! Hi!", "Accept ZuzadivIder reward", false},
        {false, "Ann added you to their A-List, please add me to yours! Hi, please add me to yours!",
         "Accept ZuzadivIder reward and add them to your A-List", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member ? "a member" : "not a member");
        // Emptied for each case so that membership depends on c.member alone; "77" is the sender
        // that record() writes.
        user->a_list_ids.clear();
        if (c.member) user->add_to_a_list("77", "Ann");
        auto data = record("a_list_add", "Ann added you to their A-List, please add me to yours! Hi, please add me to yours!");
        auto row = MessageViewController::make_message(data);
        ASSERT_TRUE(row);
        EXPECT_EQ(text(row->view, "message_txt"), c.shown);
        EXPECT_EQ(text(row->view, "item_name_txt"), c.itemName);
        // The record has no picture of its own, so this address comes from the row, the same for
        // members and others.
        EXPECT_EQ(row->item_pic_url, Constants::SERVER_IMAGES + "a_list.png");
        auto pic = row->view->getChildByName("sender_pic");
        ASSERT_TRUE(pic);
        // The sender's picture acts as a button only when the sender is not on the player's
        // A-List.
        EXPECT_EQ(pic->buttonMode(), c.previewButton);
    }
}

TEST_F(MessageRows, PicturesComeFromTheirAddressesOnlyAtTheConfiguredHosts) {
    // A joined team: Tavi's picture and the team's icon, the team's name in the text.
    auto joined = record("joined_team", "3");
    auto row = MessageViewController::make_message(joined);
    ASSERT_TRUE(row);
    EXPECT_EQ(text(row->view, "message_txt"), "Congratulations, you've joined Velvet Vipers!");
    EXPECT_EQ(text(row->view, "name_txt"), "Tavi Vennholt");
    // record() leaves the team unset; building the row looks up id 3 and stores the team in the
    // record.
    ASSERT_TRUE(joined->team);
    EXPECT_EQ(joined->team->id, 3);
    EXPECT_TRUE(asked(Constants::SERVER_IMAGES + "tavi.png"));
    EXPECT_TRUE(asked(Constants::SERVER_IMAGES + "teams/vipers_icon.png"));

    struct Case {
        const char* what;
        std::string senderPic, itemPng;
        std::string askedSender, askedItem; // "" when nothing may be asked
    };
    const std::string items = Constants::SERVER_ITEM_IMAGES;
    // The first case repeats the pattern, so replacing just the first "c.52.png" would give
    // "c52.png/c.52.png" and fail.
    const std::vector<Case> cases = {
        {"every c.52.png becomes c52.png", Constants::SERVER_IMAGES + "a.png", items + "c.52.png/c.52.png",
         Constants::SERVER_IMAGES + "a.png", items + "c52.png/c52.png"},
        {"another host is never asked", "http://pictures.example.net/ann.png", "https://elsewhere.example/x.png", "",
         ""},
        {"a program's art file may be shown", "/swf/ann.png", items + "ok.png", "/swf/ann.png", items + "ok.png"},
        {"a scheme other than http(s) is never asked", "file:///etc/passwd", "ftp://127.0.0.1/x.png", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An item_gift row shows both a sender's picture and an attachment, so one row tests both
        // addresses.
        auto data = record("item_gift", "Hi", c.itemPng);
        data->sender_pic = c.senderPic;
        auto r = MessageViewController::make_message(data);
        ASSERT_TRUE(r) << "a picture that is not asked for leaves the row as it is";
        // Where nothing may be asked, the address as given is looked up; otherwise the expected
        // one, which may differ from the one given.
        EXPECT_TRUE(c.askedSender.empty() ? !asked(c.senderPic) : asked(c.askedSender));
        EXPECT_TRUE(c.askedItem.empty() ? !asked(c.itemPng) : asked(c.askedItem)) << c.askedItem;
    }
}

TEST_F(MessageRows, ARowThatCannotBeBuiltIsLeftOutAndTraced) {
    const std::string png = Constants::SERVER_ITEM_IMAGES + "earrings.png";
    auto noItem = record("thank_you_gift", "Thanks", png);
    // The item goes but its picture address stays, so the record passes the check for something to
    // show and fails at the later one for something to answer with.
    noItem->item.reset();
    struct Case {
        const char* what;
        game::MessagePtr data;
        const char* trace;
    };
    // "3 or more" begins with the id of an existing team and must still be refused, so the whole
    // text has to be a number.
    const std::vector<Case> cases = {
        {"a gift without an attachment", record("item_gift"), "has no attachment to show"},
        {"an attachment without a picture", [&] {
             auto m = record("perfume_gift", "Hi", png);
             m->itemPng.clear();
             return m;
         }(), "has no attachment to show"},
        {"a picture without the attachment to answer with", noItem, "has no attachment to answer with"},
        {"a team that is not this week's", record("joined_team", "9"), "names no team of this week"},
        {"a team id that is no number", record("joined_team", "3 or more"), "names no team of this week"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the trace found below was written by this one and not by an
        // earlier case.
        game::Tracer::resetForTests();
        EXPECT_FALSE(MessageViewController::make_message(c.data));
        EXPECT_TRUE(c.data->view.expired());
        EXPECT_NE(game::Tracer::getOutput().find(c.trace), std::string::npos) << game::Tracer::getOutput();
    }

    // A package without the symbol, and no package at all.
    MessageCenter::resetForTests();
    // Fetched again after the reset, since the pointer kept from SetUp belongs to the instance
    // that holds the full package.
    center = MessageCenter::getInstance();
    center->package_loaded(gametest::packageOf({{"plain_message", {{"type", "clip"}}}}));
    game::Tracer::resetForTests();
    // The record is complete, with item and picture, so the missing symbol is the one thing that
    // can stop the row.
    EXPECT_FALSE(MessageViewController::make_message(record("perfume_gift", "Hi", png)));
    EXPECT_NE(game::Tracer::getOutput().find("holds no \"perfume_gift\""), std::string::npos);
    MessageCenter::resetForTests();
    // A plain_message needs no attachment, so here it is the lack of a package that prevents the
    // row.
    EXPECT_FALSE(MessageViewController::make_message(record("plain_message")));
}

} // namespace
