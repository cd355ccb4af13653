// The closet text's two roads (the fast scanner and the JSON library's event
// reader) against the record's own parser on a parsed document: every text
// must give the same items on all three, or be refused by all three.
#include "tests/game/state/LiveReplies.h"

#include "game/data/ClosetReader.h"
#include "game/data/Item.h"
#include "game/data/ReplyForm.h"

#include <gtest/gtest.h>

namespace {

class ClosetText : public gametest::LiveReplies {
protected:
    // The items the record's own parser makes from a parsed document.
    static std::optional<std::vector<game::ItemPtr>> byDocument(const std::string& text) {
        auto doc = rt::JsonValue::parse(text);
        if (!doc || !doc->isArray()) return std::nullopt;
        std::vector<game::ItemPtr> out;
        for (const auto& e : doc->elements()) {
            auto item = std::make_shared<game::Item>();
            if (item->parseServerItem(e)) out.push_back(item);
        }
        return out;
    }
    static std::string describe(const std::optional<std::vector<game::ItemPtr>>& items) {
        if (!items) return "<refused>";
        std::string out;
        for (const auto& i : *items)
            out += std::to_string(i->id) + "|" + i->name + "|" + i->swf + "|" + i->category + "|" +
                   std::to_string(i->closet_category) + ";";
        return out;
    }
};

TEST_F(ClosetText, BothRoadsAgreeWithTheRecordParser) {
    std::vector<std::string> texts = {
        "[]",
        " \n[ ]\t",
        R"([{"Item_ID":5,"Item_Name":"Hat","Cat_Name":"HAT","dressuplook_swf":"h.svart","Closet_category_ID":4,"cost":9}])",
        R"([{"Item_ID":"77","Item_Name":12,"Cat_Name":5,"Closet_category_ID":"x"},{"Item_ID":1},{"Cat_Name":""},3,"s",null,true])",
        R"([{"Item_ID":7.9,"Closet_category_ID":-0,"Cat_Name":"a","Item_Name":1e2},{"Item_ID":-3.5e1,"Cat_Name":"b","Item_Name":-0}])",
        R"([{"Item_ID":18446744073709551615,"Cat_Name":"big"},{"Item_ID":99999999999999999999,"Cat_Name":"bigger","Item_Name":1.50}])",
        R"([{"Item_ID":1,"Cat_Name":"s","Item_Name":"quote \" slash \/ back \\ tab \t nl \n e\u00e9 euro \u20ac"}])",
        "[{\"Item_ID\":1,\"Cat_Name\":\"s\",\"Item_Name\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x91\x97\"}]",
        R"([{"Item_ID":1,"Cat_Name":"s","Item_Name":"pair \ud83d\udc57"}])",
        R"([{"Item_ID":2,"Cat_Name":"s","Item_Name":{"nested":[1,2]},"Item_Desc":[{"a":1}]},[{"Cat_Name":"inner"}]])",
        R"([{"Item_ID":true,"Cat_Name":false,"Item_Name":null},{"Item_ID":null,"Cat_Name":"ok","dressuplook_swf":null}])",
        R"([{"Cat_Name":"dup","Item_ID":1,"Item_ID":2}])",
        // A later value that is a list or an object replaces the earlier one.
        R"([{"Cat_Name":"tops","Item_ID":4,"Item_Name":"n","Cat_Name":[1]}])",
        R"([{"Cat_Name":"tops","Item_ID":4,"Item_Name":"n","Closet_category_ID":2,"Item_ID":{"a":1},"Item_Name":[],"Closet_category_ID":[0]}])",
        // Whole values near the 64-bit limits are held there as the record parser holds them.
        R"([{"Cat_Name":"a","Item_ID":9.21e18,"Closet_category_ID":-9.21e18},{"Cat_Name":"b","Item_ID":9.2e18}])",
        R"([{"Cat_Name":"a","Item_ID":9223372036854775807,"Closet_category_ID":-9223372036854775808},{"Cat_Name":"b","Item_ID":1e-400}])",
    };
    // As deep as the document reader goes, with an item on the way.
    texts.push_back("[{\"Cat_Name\":\"x\"}," + std::string(rt::JsonValue::kMaxDepth - 1, '[') +
                    std::string(rt::JsonValue::kMaxDepth, ']'));
    for (const auto& t : texts) {
        auto expected = describe(byDocument(t));
        EXPECT_EQ(describe(game::ClosetReader::read(t)), expected) << t;
        EXPECT_EQ(describe(game::ClosetReader::readThroughLibrary(t)), expected) << t;
    }
}

TEST_F(ClosetText, FaultyTextsAreRefusedWithAReason) {
    std::vector<std::string> texts = {
        "",  "[", "[1,]", "[]x", "{}", "\"[]\"", "7", "[{\"Cat_Name\":\"a\",}]", "[{\"Cat_Name\" \"a\"}]",
        "[{\"Cat_Name\":\"a\"]", "[01]", "[1.]", "[-]", "[.5]", "[1e]", "[tru]", "[{\"Cat_Name\":\"bad \\x\"}]",
        "[{\"Cat_Name\":\"ctl \x01\"}]", "[{\"Cat_Name\":\"lone \\ud83d\"}]", "[{\"Cat_Name\":\"\xc3\"}]",
        "[{\"Cat_Name\":\"\xed\xa0\x80\"}]", "[{\"Cat_Name\":\"\xc0\xaf\"}]", "[{\"Cat_Name\":\"\\u12\"}]",
        // Beyond a double's range, past the document reader's depth, after a NUL.
        "[{\"Cat_Name\":\"a\",\"Item_ID\":1e400}]", "[{\"Cat_Name\":\"a\",\"Item_ID\":-1" + std::string(400, '0') + "}]",
        "[" + std::string(rt::JsonValue::kMaxDepth, '[') + std::string(rt::JsonValue::kMaxDepth + 1, ']'),
        std::string("[]\0junk", 7), std::string("[{\"Cat_Name\":\"a\"}]\0", 19),
    };
    for (const auto& t : texts) {
        std::string why;
        EXPECT_EQ(describe(game::ClosetReader::read(t, &why)), "<refused>") << t;
        EXPECT_FALSE(why.empty()) << t;
        EXPECT_EQ(describe(byDocument(t)), "<refused>") << "the document parser refuses it too: " << t;
    }
}

TEST_F(ClosetText, TheServersClosetReadsTheSameOnEveryRoad) {
    // The guest buys the first hat and the first blouse of the catalogue.
    for (const char* category : {"4", "5"}) {
        auto items = game::ReplyForm::envelope(post(json("load_item_category.php"), {{"category_id", category}}));
        ASSERT_TRUE(items && items->ok());
        post(services("buy_item.php"), {{"itemid", items->data["items"][0]["id"].asText()}});
    }
    auto env = game::ReplyForm::envelope(post(json("load_user_data.php")));
    ASSERT_TRUE(env && env->ok());
    std::string closet = env->data["userData"]["closet"].string();
    ASSERT_GE(byDocument(closet)->size(), 2u) << closet;
    auto expected = describe(byDocument(closet));
    EXPECT_EQ(describe(game::ClosetReader::read(closet)), expected);
    EXPECT_EQ(describe(game::ClosetReader::readThroughLibrary(closet)), expected);
}

} // namespace
