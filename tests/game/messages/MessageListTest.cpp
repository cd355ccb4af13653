// The message list: one entry read as a record, the order set_messages
// gives the server's messages, the client-made messages by the player's
// state and the removal flags, entries for another player, and records
// told apart by identity.
#include "tests/game/state/StateFixture.h"

#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/StartupRequests.h"
#include "game/events/Tracker.h"
#include "game/main/Main.h"
#include "game/messages/MessageCenter.h"
#include "game/messages/MessageDataObject.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

using game::Constants;
using game::MessageCenter;
using game::MessageDataObject;
using game::Tracker;

namespace {

// Stands both as the receiver in entry() and as the player's own id. Its spelling is fixed: later
// tests replace exactly four characters of it and search for the literal 1001.
constexpr const char* kMe = "1001";
// 7 March 2014 (the fixture's day), in seconds.
constexpr std::int64_t kToday = 1394193600;
constexpr std::int64_t kWeek = 7 * 86400;
constexpr std::int64_t kYear = 365 * 86400;

// Builds the JSON text of one entry by plain joining, with no escaping, so type must hold no
// quotes. extra goes in just before the closing brace and must therefore begin with a comma.
std::string entry(std::int64_t id, const std::string& type, int viewed, std::int64_t timestamp,
                  const std::string& extra = "") {
    return R"({"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","receiver_id":")" + kMe +
           R"(","sender_id":"77","senderName":"Ann","senderPic":"p.png","text":"hi","viewed":)" +
           std::to_string(viewed) + R"(,"timestamp":)" + std::to_string(timestamp) + extra + "}";
}

// Keeps the list's order, so one comparison of ids checks both which messages are there and how
// they are sorted.
std::vector<std::int64_t> ids(const std::vector<game::MessagePtr>& list) {
    std::vector<std::int64_t> out;
    for (const auto& m : list) out.push_back(m->id);
    return out;
}

class MessageList : public gametest::StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        // Must match the receiver that entry() writes, because set_messages leaves out entries for
        // any other player.
        game::DataManager::user_id = kMe;
        user = game::UserData::getInstance();
        // A player on a team, without a boutique, offline coins or a free item:
        // no client-made message.
        user->team = game::Team{};
        center = MessageCenter::getInstance();
    }
    // set_messages on a list of one member holding these entries.
    const std::vector<game::MessagePtr>& set(const std::vector<std::string>& entries) {
        // A comma goes before each entry but the first; no entries at all give {"inbox":[]}. The
        // result refers to the center's own list and is no copy, so a later set_messages or
        // remove_message shows through it.
        std::string text = R"({"inbox":[)";
        for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "," : "") + entries[i];
        center->set_messages(parse(text + "]}"));
        return center->all_messages;
    }
    // Fills the shared free-item slot, which set_messages looks at when it builds the daily free
    // item message. The DataManager is created only when there is none, so repeated calls keep the
    // first one.
    void offerFreeItem(std::int64_t id) {
        auto item = std::make_shared<game::Item>();
        item->id = id;
        item->name = "Scarf";
        item->png = Constants::SERVER_ITEM_IMAGES + "scarf.png";
        game::StartupRequests::free_item() = item;
        if (!game::DataManager::getInstance()) game::DataManager::create(game::Main::getInstance());
    }

    std::shared_ptr<game::UserData> user;
    std::shared_ptr<MessageCenter> center;
};

// Calls parseMessageObj directly, without the center, so neither the receiver check nor the
// sorting plays a part here.
TEST_F(MessageList, EntryBecomesARecord) {
    struct Case {
        const char* name;
        std::string entry;
        const char* type;   // the record's type
        const char* kind;   // "item", "decor" or "" for no attachment
        std::string picture; // the record's itemPng
    };
    // The cost comes as text and must be read as the number 30. The picture is a bare file name;
    // the record puts the folder of its attachment kind in front, so P.png on a decor request
    // becomes SERVER_DECOR_IMAGES + "P.png".
    const std::string gift = R"(,"Item_ID":17,"Item_Name":"Rose","Item_Desc":"sweet","cost":"30","itemPng":"P.png")";
    // Item_ID decides whether there is an attachment: missing, 0 or empty text means none, and a
    // picture sent along is then dropped too, while the text "17" counts as an id. The greeting,
    // join and A-List types set a fixed picture whatever the entry carries.
    std::vector<Case> cases = {
        {"a gift with an attachment is a perfume", entry(1, "gift", 0, kToday, gift), "perfume_gift", "decor",
         Constants::SERVER_DECOR_IMAGES + "P.png"},
        {"an item gift", entry(1, "item_gift", 0, kToday, gift), "item_gift", "item",
         Constants::SERVER_ITEM_IMAGES + "P.png"},
        {"a decor request", entry(1, "decor_request", 0, kToday, gift), "decor_request", "decor",
         Constants::SERVER_DECOR_IMAGES + "P.png"},
        {"a gift without attachment keeps its key", entry(1, "gift", 0, kToday), "gift", "", ""},
        {"Item_ID 0 is no attachment", entry(1, "item_gift", 0, kToday, R"(,"Item_ID":0,"itemPng":"P.png")"),
         "item_gift", "", ""},
        {"an empty Item_ID is no attachment", entry(1, "item_gift", 0, kToday, R"(,"Item_ID":"","itemPng":"P.png")"),
         "item_gift", "", ""},
        {"an attachment without a picture points at no folder",
         entry(1, "item_gift", 0, kToday, R"(,"Item_ID":"17")"), "item_gift", "item", ""},
        {"a greeting shows the heart", entry(1, "friend_greeting", 0, kToday), "friend_greeting", "",
         Constants::SERVER_IMAGES + "jewelheart.png"},
        {"a join shows the heart over its attachment", entry(1, "friend_joined", 0, kToday, gift), "friend_joined",
         "item", Constants::SERVER_IMAGES + "jewelheart.png"},
        {"an A-List add shows the A-List picture", entry(1, "a_list_add", 0, kToday), "a_list_add", "",
         Constants::SERVER_IMAGES + "a_list.png"},
    };
    for (const auto& c : cases) {
        MessageDataObject m;
        m.parseMessageObj(parse(c.entry));
        EXPECT_EQ(m.type, c.type) << c.name;
        EXPECT_EQ(m.itemPng, c.picture) << c.name;
        EXPECT_FALSE(m.client_generated) << c.name;
        // The cast to Decor is tried first; an attachment that is not a Decor counts as a plain
        // item.
        std::string kind = !m.item ? "" : std::dynamic_pointer_cast<game::Decor>(m.item) ? "decor" : "item";
        EXPECT_EQ(kind, c.kind) << c.name;
        // Only entries built with the gift text contain "Rose". The attachment that has nothing
        // but an Item_ID has no name or price to compare.
        if (m.item && std::string(c.entry).find("Rose") != std::string::npos) {
            EXPECT_EQ(m.item->id, 17) << c.name;
            EXPECT_EQ(m.item->name, "Rose") << c.name;
            EXPECT_EQ(m.item->price, 30) << c.name;
        }
    }

    // Ids and times as texts, the sender's fields, viewed.
    MessageDataObject m;
    // The value kinds are swapped against entry(): id, timestamp and viewed are texts here, the
    // two player ids are numbers. The record must come out the same either way, with markup in the
    // text and a full picture address left untouched.
    m.parseMessageObj(parse(R"({"id":"42","type":"plain_message","receiver_id":1001,"sender_id":77,
        "senderName":"Ann","senderPic":"https://pics/a.png","text":"<b>hi</b>","timestamp":"1394193600","viewed":"1"})"));
    EXPECT_EQ(m.id, 42);
    EXPECT_EQ(m.receiver, "1001");
    EXPECT_EQ(m.sender, "77");
    EXPECT_EQ(m.sender_name, "Ann");
    EXPECT_EQ(m.sender_pic, "https://pics/a.png");
    EXPECT_EQ(m.text, "<b>hi</b>");
    EXPECT_EQ(m.timestamp, kToday);
    EXPECT_EQ(m.viewed, 1);
}

TEST_F(MessageList, ServerMessagesAreOrdered) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::vector<std::int64_t> order;
    };
    // The sort keys in order of weight: A-List adds after everything else, unseen before seen,
    // then newer before older. In the third case 32 and 31 are unseen and 32 is newer, so they
    // lead; 30 is from today but seen, so it comes last although 31 is a year old.
    std::vector<Case> cases = {
        {"an unseen A-List add of today after a seen plain message of last year",
         {entry(10, "a_list_add", 0, kToday), entry(11, "plain_message", 1, kToday - kYear)},
         {11, 10}},
        {"unseen of last week before seen of today",
         {entry(20, "plain_message", 1, kToday), entry(21, "item_gift", 0, kToday - kWeek)},
         {21, 20}},
        {"newest first within the A-List adds, unseen before seen",
         {entry(30, "a_list_add", 1, kToday), entry(31, "a_list_add", 0, kToday - kYear),
          entry(32, "a_list_add", 0, kToday)},
         {32, 31, 30}},
        {"times compared as numbers, not as texts",
         {entry(40, "plain_message", 0, 999), entry(41, "plain_message", 0, 1000)},
         {41, 40}},
        {"no type is left out, an unknown type stays",
         {entry(50, "", 0, kToday), entry(51, "no_such_type", 0, kToday - 1)},
         {51}},
        {"equal keys keep their order", {entry(60, "plain_message", 0, kToday), entry(61, "item_gift", 0, kToday)},
         {60, 61}},
    };
    for (const auto& c : cases) {
        // The player state from SetUp yields no client-made message, so the ids are those of the
        // server's entries alone.
        EXPECT_EQ(ids(set(c.entries)), c.order) << c.name;
        EXPECT_TRUE(center->has_messages) << c.name;
    }
    // The vector of entries is gone once the loop starts; that does no harm, as set() returns a
    // reference to the center's list.
    for (const auto& m : set({entry(1, "a_list_add", 0, kToday), entry(2, "plain_message", 0, kToday)}))
        EXPECT_EQ(m->is_a_list, m->type == "a_list_add" ? 1 : 0);

    // Every member of the list is read, in any order; a member that is no array is not.
    center->set_messages(parse("{\"b\":[" + entry(70, "plain_message", 0, kToday - 5) + "],\"x\":7,\"a\":[" +
                               entry(71, "plain_message", 0, kToday) + "]}"));
    // 70 is five seconds older than 71, so the merged list puts 71 first although its member comes
    // last in the text.
    EXPECT_EQ(ids(center->all_messages), (std::vector<std::int64_t>{71, 70}));

    // Nothing at all: an empty list, and a list that is no object.
    for (const char* list : {R"({"inbox":[]})", "null", "[]"}) {
        // The first round starts with messages 71 and 70 still in place, so it also shows that a
        // new list replaces the old one instead of adding to it.
        center->set_messages(parse(list));
        EXPECT_TRUE(center->all_messages.empty()) << list;
        EXPECT_FALSE(center->has_messages) << list;
    }
}

TEST_F(MessageList, MessagesForAnotherPlayerAreLeftOut) {
    std::string other = entry(80, "item_gift", 0, kToday);
    // The id 80 does not contain 1001, so the first match is the receiver. The new id has the same
    // length.
    other.replace(other.find(kMe), 4, "1002");
    std::string none = entry(81, "plain_message", 0, kToday);
    // 21 is the length of the text searched for, its trailing comma included, so what remains is
    // still valid JSON. An entry that names no receiver is left out just like one for somebody
    // else.
    none.replace(none.find(R"("receiver_id":"1001",)"), 21, "");
    // Reset and verbose output come before set(), so the trace text looked for below stems from
    // building this list.
    game::Tracer::resetForTests();
    game::Constants::DEV_VERBOSE_OUTPUT = true;
    EXPECT_EQ(ids(set({other, none, entry(82, "plain_message", 0, kToday)})), (std::vector<std::int64_t>{82}));
    EXPECT_NE(game::Tracer::getOutput().find("message 80 is for \"1002\""), std::string::npos)
        << game::Tracer::getOutput();
}

TEST_F(MessageList, ClientMadeMessagesByStateAndFlags) {
    // Unowned offers item 55 to an empty closet; Owned also puts an item with id 55 in the closet.
    enum Free { NoFree, Unowned, Owned };
    struct Case {
        const char* name;
        bool team;
        bool boutique, active;
        std::int64_t earnings, coins;
        Free free;
        // Addresses of the Tracker's shared flags, so that each case can name the ones to raise.
        std::vector<bool*> deleted;
        std::vector<std::string> types; // client-made, from the top
        // Whether the slot still holds the item once the list is built. An owned item is cleared
        // from it; a removed message only hides the item and leaves the slot filled.
        bool freeItemKept;
    };
    // The boutique message depends on three values: not active gives the launch message even with
    // earnings of 40, active with 40 gives the earnings message, and active with 0 gives none.
    // Without a boutique the 40 is ignored.
    std::vector<Case> cases = {
        {"all four", false, true, true, 40, 12, Unowned, {},
         {"daily_free_item", "fashion_earnings", "boutique_earnings", "join_team"}, true},
        {"an unlaunched boutique", true, true, false, 40, 0, NoFree, {}, {"launch_boutique"}, false},
        {"an active boutique that earned nothing", true, true, true, 0, 0, NoFree, {}, {}, false},
        {"no boutique", true, false, false, 40, 0, NoFree, {}, {}, false},
        {"an owned free item", true, false, false, 0, 0, Owned, {}, {}, false},
        {"removed this run",
         false, true, false, 0, 12, Unowned,
         {&Tracker::deleted_message_join_team, &Tracker::deleted_message_boutique,
          &Tracker::deleted_message_fashion_earnings, &Tracker::deleted_message_daily_free_item},
         {}, true},
        {"the boutique flag covers the earnings", true, true, true, 40, 0, NoFree,
         {&Tracker::deleted_message_boutique}, {}, false},
    };
    for (const auto& c : cases) {
        // The flags outlive a case, so they are lowered before this case raises its own. Otherwise
        // those of "removed this run" would still hide messages in the case after it.
        Tracker::resetForTests();
        for (bool* flag : c.deleted) *flag = true;
        if (c.team) user->team = game::Team{};
        else user->team.reset();
        user->has_boutique = c.boutique;
        user->has_active_boutique = c.active;
        user->boutique_earnings = c.earnings;
        user->offline_data = parse(R"({"coins":)" + std::to_string(c.coins) + "}");
        user->closet = std::vector<game::ItemPtr>{};
        game::StartupRequests::free_item().reset();
        if (c.free != NoFree) offerFreeItem(55);
        if (c.free == Owned) {
            // A separate object with the same id: ownership is decided by id, not by pointer.
            auto owned = std::make_shared<game::Item>();
            owned->id = 55;
            user->closet->push_back(owned);
        }
        // One old seen server message: the client-made ones still come first.
        const auto& list = set({entry(9, "plain_message", 1, kToday - kYear)});
        // Stops the test on a wrong size, because the loop below indexes the list by the number of
        // expected types. The first case needs 4 + 1 = 5 records.
        ASSERT_EQ(list.size(), c.types.size() + 1) << c.name;
        std::vector<std::string> types;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            types.push_back(list[i]->type);
            EXPECT_TRUE(list[i]->client_generated) << c.name;
            EXPECT_EQ(list[i]->viewed, 0) << c.name;
        }
        EXPECT_EQ(types, c.types) << c.name;
        EXPECT_EQ(list.back()->id, 9) << c.name;
        EXPECT_EQ(bool(game::StartupRequests::free_item()), c.freeItemKept) << c.name;
    }
}

// Sets up the state in which all four client-made messages appear at once, then checks their
// wording. The coins are given as text here and must still show up as 12.
TEST_F(MessageList, ClientMadeMessagesSayWhatTheyAre) {
    user->team.reset();
    user->has_boutique = true;
    user->has_active_boutique = true;
    user->boutique_earnings = 40;
    user->offline_data = parse(R"({"coins":"12"})");
    user->closet = std::vector<game::ItemPtr>{};
    offerFreeItem(55);
    // With no server entries, every record in the list is client-made.
    const auto& list = set({});
    ASSERT_EQ(list.size(), 4u);
    const std::string tavi = Constants::SERVER_IMAGES + "tavi_with_models.png";
    struct Want {
        std::int64_t id;
        const char* type;
        const char* name;
        std::string pic;
        const char* text;
    };
    // Each kind has a fixed id, and from the top of the list the ids rise from 2 to 5.
    std::vector<Want> want = {
        {2, "daily_free_item", "Tavi Vennholt", tavi, "Click here to get this Free Item!"},
        {3, "fashion_earnings", "Tavi Vennholt", tavi, "You've earned 12 ZuzadivIder from your Didadad Erevoz!"},
        {4, "boutique_earnings", "", user->my_boutique_url(), "You've earned 40 ZuzadivIder from your boutique!"},
        {5, "join_team", "", Constants::SERVER_IMAGES + "join_team.png",
         "Join a Fabulous DerizodIzed and win 100 free points!"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(list[i]->id, want[i].id);
        EXPECT_EQ(list[i]->type, want[i].type);
        EXPECT_EQ(list[i]->sender_name, want[i].name) << want[i].type;
        EXPECT_EQ(list[i]->sender_pic, want[i].pic) << want[i].type;
        EXPECT_EQ(list[i]->text, want[i].text);
    }
    // Compares pointers: the record shares the offered item itself rather than a copy. Its picture
    // already holds the full folder, so it is taken over without a second prefix.
    EXPECT_EQ(list[0]->item, game::StartupRequests::free_item());
    EXPECT_EQ(list[0]->itemPng, Constants::SERVER_ITEM_IMAGES + "scarf.png");
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_FALSE(list[i]->item);

    // An active boutique never gives the launch message, so this one is filled in directly.
    MessageDataObject launch;
    launch.setupLaunchBoutiqueMessage();
    EXPECT_EQ(launch.text, "Earn ZuzadivIder by launching your boutique!");
    EXPECT_EQ(launch.sender_pic, user->my_boutique_url());
}

TEST_F(MessageList, RecordsAreToldApartByIdentityNotId) {
    // The server's message 2 beside the client-made free-item message 2.
    user->closet = std::vector<game::ItemPtr>{};
    offerFreeItem(55);
    set({entry(2, "plain_message", 0, kToday)});
    ASSERT_EQ(ids(center->all_messages), (std::vector<std::int64_t>{2, 2}));
    // These copies of the pointers keep both records alive after remove_message has taken them off
    // the list.
    auto client = center->all_messages[0];
    auto server = center->all_messages[1];
    ASSERT_TRUE(client->client_generated);
    EXPECT_EQ(center->index_of(server.get()), 1);
    // Every field is equal, id included, but the address differs, and the address is what index_of
    // and remove_message go by.
    MessageDataObject stranger = *server;
    EXPECT_EQ(center->index_of(&stranger), -1) << "an equal copy is another record";
    EXPECT_FALSE(center->remove_message(&stranger));
    EXPECT_TRUE(center->remove_message(server.get()));
    ASSERT_EQ(center->all_messages.size(), 1u);
    // The record that shares id 2 must survive; a removal by id could have taken the wrong one.
    EXPECT_EQ(center->all_messages[0], client);
    EXPECT_TRUE(center->remove_message(client.get()));
    EXPECT_FALSE(center->has_messages);
}

TEST_F(MessageList, StartUpListReachesTheMessageCenter) {
    // The program's own hook, as the hand-over plugs it.
    auto ud = start("{\"visits\":3,\"hasTeam\":false,\"messages\":{\"inbox\":[" +
                    entry(7, "plain_message", 0, kToday) + "]}}");
    const auto& list = MessageCenter::getInstance()->all_messages;
    ASSERT_FALSE(list.empty()) << game::Tracer::getOutput();
    // The player has no team, so client-made messages may come first; the server's message is
    // looked for at the end.
    EXPECT_EQ(list.back()->id, 7);
    EXPECT_EQ(MessageCenter::getInstance()->messages["inbox"].size(), 1u);

    // Empties the inbox first, so that a size of 0 after the next start proves that message 8 was
    // not handed over; had it been, the size would be 1.
    MessageCenter::getInstance()->set_messages(parse(R"({"inbox":[]})"));
    start("{\"visits\":1,\"messages\":{\"inbox\":[" + entry(8, "plain_message", 0, kToday) + "]}}");
    EXPECT_EQ(MessageCenter::getInstance()->messages["inbox"].size(), 0u) << "not on the first visit";
}

} // namespace
