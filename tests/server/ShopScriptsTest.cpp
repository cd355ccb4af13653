// Cities, shops, catalogs, the contest clock and purchases.

#include "tests/server/TestServer.h"

#include <regex>
#include <set>
#include <sstream>

namespace svs::test {
namespace {

// The search resumes one character after a hit, so overlapping hits count too. The tags searched
// for here cannot overlap, and a closing tag never matches because of its slash.
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// GoogleTest builds a new fixture for each test, so each one starts its own server with an empty
// in-memory history and a guest holding 2000 coins. Purchases in one test cannot disturb the
// balances expected in another.
class ShopScripts : public ::testing::Test {
protected:
    void SetUp() override { s.guest(p); }
    // Returns the raw reply rather than a parsed one. The shop id travels in the query while the
    // identity fields go in the form body.
    std::string shop(int id) { return s.body(J("boutique_data.php?boutique_id=" + std::to_string(id)), s.ident(p)); }
    TestServer s;
    std::string p = "3030";
};

TEST_F(ShopScripts, CityListHoldsTheCitiesAndTheirShops) {
    std::string xml = s.body(X("city_data.php?str=0.25"), s.ident(p));
    // The trailing space limits the count to opening tags that carry attributes.
    EXPECT_EQ(countOf(xml, "<CITY "), 3);
    for (const char* city : {"<CITY ID=\"0\">", "<CITY ID=\"1\">", "<CITY ID=\"2\">", "<NAME>New York</NAME>",
                             "<NAME>Dudazaz Oduzu</NAME>", "<LEVEL>2</LEVEL>"})
        EXPECT_NE(xml.find(city), std::string::npos) << city;
    EXPECT_NE(xml.find("<SHORT_NAME>dressing_room</SHORT_NAME>"), std::string::npos);
    EXPECT_NE(xml.find("<MINILEVEL></MINILEVEL>"), std::string::npos) << "a shop without a mini level";
    EXPECT_NE(xml.find("<IS_OPEN>0</IS_OPEN>"), std::string::npos) << "a closed shop";
    EXPECT_NE(xml.find("<ORDER>-1</ORDER>"), std::string::npos) << "a shop kept out of the directory";
}

// The shop type code as the client derives it from a description.
int typeCode(const json& d) {
    // Category 1 is split further by the comma-separated closet list, while other categories keep
    // their number apart from the dress case below. For example, "5" gives 9, "2,3" gives 6, and a
    // list of five starting with "2" gives 7. An absent or empty list yields no parts and leaves
    // 1.
    int code = d["Boutique_category_ID"].get<int>();
    if (code == 1) {
        // The default covers a missing key only; a key that is present with a null value makes
        // value() throw.
        std::string cats = d.value("closet_categories", "");
        std::vector<std::string> parts;
        std::stringstream in(cats);
        for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
        if (parts.size() == 1) code = parts[0] == "5" ? 9 : parts[0] == "11" ? 8 : parts[0] == "13" ? 10 : 1;
        else if (parts.size() == 2) code = cats == "2,3" ? 6 : 1;
        else if (parts.size() == 5) code = parts[0] == "2" ? 7 : parts[0] == "c" ? 11 : 1;
    }
    // This cannot catch a code rewritten above, since that branch yields 1 or 6 to 11 and never 2.
    if (code == 2 && !d.value("dress_type", "").empty()) code = 5;
    return code;
}

TEST_F(ShopScripts, ShopsOfEveryTypeCode) {
    std::string xml = s.body(X("city_data.php"), s.ident(p));
    // The iterator keeps a pointer to the regex and positions inside xml, so both must be named
    // objects that outlive the loop.
    std::regex idRe("<BOUTIQUE ID=\"(\\d+)\">");
    std::set<int> codes;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), idRe); it != std::sregex_iterator(); ++it) {
        // Shop ids come from the city list instead of being hard-coded, so a newly listed shop is
        // checked as well and must have a readable description.
        json d = json::parse(shop(std::stoi((*it)[1])));
        ASSERT_TRUE(d["models"].is_array());
        for (const auto& m : d["models"]) {
            EXPECT_TRUE(m.contains("position") && m.contains("scale") && m.contains("styles"));
            EXPECT_FALSE(m["itemData"].empty());
        }
        codes.insert(typeCode(d));
    }
    // Comparing whole sets fails in both directions: when no listed shop yields one of the codes,
    // and when a shop yields a code outside 1 to 11.
    EXPECT_EQ(codes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    auto missing = s.post(J("boutique_data.php?boutique_id=999"), s.ident(p));
    EXPECT_EQ(missing->status, 404);
    // An id that is not a number is a bad request (400), unlike a well-formed id that matches no
    // shop (404).
    EXPECT_EQ(s.post(J("boutique_data.php?boutique_id=x"), s.ident(p))->status, 400);
}

TEST_F(ShopScripts, CatalogsListTheirItems) {
    std::string jewelry = s.body(X("boutique_items.php?boutique_id=4"), s.ident(p));
    // The closing bracket in the search text keeps the enclosing ITEMS element out of the count.
    EXPECT_EQ(countOf(jewelry, "<ITEM>"), 5 * 8);
    for (const char* child : {"<ID>", "<TITLE>", "<SWF>", "<CLOSET_CATEGORY_ID>", "<NAME>ring</NAME>", "<PRICE>",
                              "<LEVEL>", "<DESC>"})
        EXPECT_NE(jewelry.find(child), std::string::npos) << child;
    std::string styles = s.body(X("boutique_items.php?boutique_id=100"), s.ident(p));
    for (const char* premium : {"<SWF>hair34.svart</SWF>", "<SWF>eyes21.svart</SWF>", "<SWF>lips27.svart</SWF>",
                                "<SWF>hairColor7.svart</SWF>", "<SWF>eyeshadow_37.svart</SWF>"})
        EXPECT_NE(styles.find(premium), std::string::npos) << premium;
    EXPECT_EQ(countOf(s.body(X("boutique_items.php?boutique_id=101"), s.ident(p)), "<ITEM>"), 8);
    // The whole body is compared, so a shop id without items must give a bare empty element and
    // not an error reply.
    EXPECT_EQ(s.body(X("boutique_items.php?boutique_id=77"), s.ident(p)), "<ITEMS/>");

    std::string looks = s.body(X("boutique_looks.php?user_id=3030&boutique_id=1"), s.ident(p));
    EXPECT_EQ(countOf(looks, "<DATA>"), 8);
    EXPECT_NE(looks.find("<DRESS_TYPE>1</DRESS_TYPE>"), std::string::npos);
    EXPECT_NE(looks.find("<DRESS_TYPE>2</DRESS_TYPE>"), std::string::npos);
    EXPECT_GE(countOf(s.body(X("boutique_look_items.php?id=1"), s.ident(p)), "<ITEM>"), 3);

    json decor = json::parse(s.body(J("boutique_decor.php?boutique_id=21"), s.ident(p)));
    // Fatal on a mismatch, because the key checks below read the first element.
    ASSERT_EQ(decor.size(), 4u);
    for (const char* key : {"decorId", "filename", "name", "categoryName", "subcategoryName", "available",
                            "restrictions", "cost_fcash", "level", "description"})
        EXPECT_TRUE(decor[0].contains(key)) << key;
}

TEST_F(ShopScripts, DecorAndItemCategories) {
    json cats = s.envelope(J("load_decor_category_data.php"), s.ident(p))["data"];
    EXPECT_EQ(cats["categories"].size(), 9u);
    bool blank = false;
    // The flag is accumulated with |=, so one name containing a blank is enough, wherever it
    // stands in the list.
    for (const auto& sub : cats["subcategories"]) blank |= sub["name"].get<std::string>().find(' ') != std::string::npos;
    EXPECT_TRUE(blank) << "a subcategory name with a blank";

    json walls = s.envelope(J("load_decor_category.php"), s.with(p, {{"category_id", "8"}}))["data"]["decors"];
    bool defaultWall = false;
    for (const auto& w : walls) {
        EXPECT_EQ(w["categoryName"], "walls");
        // The comparisons bind tighter than |=, so the id and the file name must match in the same
        // entry. The flag also makes an empty list fail, which the loop alone would let pass.
        defaultWall |= w["decorId"] == 48 && w["filename"] == "wall01";
    }
    EXPECT_TRUE(defaultWall);
    EXPECT_EQ(s.status(J("load_decor_category.php"), s.with(p, {{"category_id", "0"}})), -1);
    // Category 42 is answered as not found (-1070), whereas 0 is rejected as an invalid value
    // (-1).
    EXPECT_EQ(s.status(J("load_decor_category.php"), s.with(p, {{"category_id", "42"}})), -1070);

    json dresses = s.envelope(J("load_item_category.php"), s.with(p, {{"category_id", "7"}}))["data"]["items"];
    // Without this check an empty list would pass, because the loop below would test nothing.
    ASSERT_FALSE(dresses.empty());
    for (const auto& d : dresses) EXPECT_EQ(d["category"], "dress_short") << "style items stay out";
}

TEST_F(ShopScripts, ContestClock) {
    std::string xml = s.body(X("ClockXML.php?str=0.1"), s.ident(p));
    std::smatch m;
    // The pattern has no gaps between elements, so it also fixes their order and the absence of
    // whitespace. The match refers into xml, which therefore has to stay alive while the groups
    // are read.
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("<WEEK_EXPIRY>(\\d+)</WEEK_EXPIRY><DAY_EXPIRY>(\\d+)</DAY_EXPIRY>"
                                                     "<SERVER_TIME>(\\d+)</SERVER_TIME><CONTESTID>(\\d+)</CONTESTID>")));
    // Exact equality works because the server runs on the manual clock, which this test never
    // advances. In seconds the start is 1894017600.
    std::int64_t now = kStartMs / 1000;
    EXPECT_EQ(std::stoll(m[3]), now);
    EXPECT_EQ(std::stoll(m[2]), now + 12 * 3600) << "midnight";
    // Stepping back 12 hours from Monday noon gives Monday 00:00, and seven days more give the
    // next one: 1894017600 - 43200 + 604800 = 1894579200.
    EXPECT_EQ(std::stoll(m[1]), now - 12 * 3600 + 7 * 86400) << "next Monday";
}

TEST_F(ShopScripts, BuyingAnItem) {
    // The rows run in order against one guest. Item 1000 succeeds first and is then refused with
    // -6 because the guest already has it, so the two rows cannot be swapped.
    struct Case {
        const char* item;
        const char* reply;
    } cases[] = {
        {"999999", "-1"},  // no such item
        {"1006", "-5"},    // level 4
        {"1000", "shopping=true"},
        {"1000", "-6"},
        {"abc", "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.body(S("buy_item.php"), s.with(p, {{"itemid", c.item}})), c.reply) << c.item;
    // Of the five attempts just the successful one is charged, at the price of 40.
    EXPECT_EQ(s.coins(p), 2000 - 40);
    // Spend nearly everything on points (their levels pay a little back).
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "1960"}})), "0");
    // The first 1960 points match the balance left after item 1000, so this purchase draws on the
    // coins paid back for levels and has to come second.
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "190"}})), "0");
    ASSERT_EQ(s.coins(p), 45);
    // Item 1001 has not been bought before in this test, so the refusal is about the 10 missing
    // coins and not about owning it already.
    EXPECT_EQ(s.body(S("buy_item.php"), s.with(p, {{"itemid", "1001"}})), "-1032") << "costs 55";
    EXPECT_EQ(s.coins(p), 45) << "nothing taken by a refused purchase";
}

TEST_F(ShopScripts, UnbuyableItemIsRefused) {
    // The eighth item of the first category carries restriction "1".
    EXPECT_EQ(s.body(S("buy_item.php"), s.with(p, {{"itemid", "1007"}})), "-1");
}

TEST_F(ShopScripts, ASaleInAnOpenBoutiqueEarnsItsOwnerForWhatItsModelsWear) {
    // Items of the first category cost 40 + 15 i: 1001 is 55, 1002 is 70,
    // 1003 is 85, so a share of 1003 is 8.
    const std::string owner = "3131";
    s.guest(owner);
    ASSERT_EQ(s.status(S("get_user_boutique.php"), s.with(owner, {{"owner_id", owner}, {"initial_load", "true"}})), 0);
    // Both calls below send model id 0, yet the expected earnings hold only if they create two
    // separate models. Were the second to overwrite the first, item 1003 would no longer be worn
    // by a placed model.
    auto model = [&](const std::string& items, const std::string& placed) {
        return s.status(S("update_my_boutique_model.php"),
                        s.with(owner, {{"model_id", "0"}, {"floor", "1"}, {"placed", placed}, {"scale", "1"},
                                       {"x_pos", "10"}, {"y_pos", "10"}, {"z_pos", "0"}, {"items", items},
                                       {"styles", ""}}));
    };
    ASSERT_EQ(model("1000,1003", "1"), 0);
    ASSERT_EQ(model("1002", "0"), 0) << "a model taken off the floor";
    // The picture is the raw request body, so the identity has to travel in the query and the form
    // helpers cannot be used.
    auto launched = s.client->Post(("/testing/protected/services_ipad/launch_my_boutique.php?entry_floor=1&" +
                                    s.identQuery(owner))
                                       .c_str(),
                                   tinyPng(120, 77), "application/octet-stream");
    // The result is empty when the request itself failed, so this must come before the body is
    // read.
    ASSERT_TRUE(launched);
    ASSERT_EQ(json::parse(launched->body)["status"], 0);
    // Reading the earnings also clears them: after the row that earns 8, the next rows expect 0
    // and not a running total. Each sale therefore needs its own read before the next one.
    auto earnings = [&] {
        return s.envelope(S("get_boutique_earnings.php"), s.ident(owner))["data"]["boutiqueEarnings"].get<int>();
    };
    struct Case {
        const char* item;
        const char* reseller;
        int earned;
    } cases[] = {
        {"1003", "3131", 8},   // worn by a placed model
        {"1001", "3131", 0},   // sold nowhere in that boutique
        {"1002", "3131", 0},   // worn only by a model that is not placed
        {"1004", "nobody", 0}, // an unknown reseller earns nothing but does not block the sale
    };
    // The rows use four different items, since buying one twice would be answered with -6.
    // Together they cost 85 + 55 + 70 + 100 = 310, well within the buyer's 2000 coins.
    for (const auto& c : cases) {
        EXPECT_EQ(s.body(S("buy_item.php"), s.with(p, {{"itemid", c.item}, {"reseller_id", c.reseller}})),
                  "shopping=true")
            << c.item;
        EXPECT_EQ(earnings(), c.earned) << c.item << " from " << c.reseller;
    }
    // A placed model wears item 1003, so the same sale to another player would earn 8. The
    // purchase succeeding also shows that dressing a model does not count as owning the item.
    EXPECT_EQ(s.body(S("buy_item.php"), s.with(owner, {{"itemid", "1003"}, {"reseller_id", owner}})), "shopping=true");
    EXPECT_EQ(earnings(), 0) << "no share of one's own purchase";
}

TEST_F(ShopScripts, BuyingDecor) {
    EXPECT_EQ(s.status(S("buy_decor.php"), s.with(p, {{"decor_id", "99999"}})), -1070);
    EXPECT_EQ(s.status(S("buy_decor.php"), s.with(p, {{"decor_id", "105"}})), -1070) << "not available";
    json first = s.envelope(S("buy_decor.php"), s.with(p, {{"decor_id", "100"}}));
    json second = s.envelope(S("buy_decor.php"), s.with(p, {{"decor_id", "100"}}));
    ASSERT_EQ(first["status"], 0);
    // The ids compared belong to the purchased pieces, not to the catalog entry, which is 100 both
    // times.
    EXPECT_NE(first["data"]["userDecorIds"][0], second["data"]["userDecorIds"][0]) << "decor may be bought again";
    EXPECT_EQ(s.coins(p), 2000 - 2 * 20);
    // Must run before the points are bought below, while the guest is still on the starting level.
    EXPECT_EQ(s.status(S("buy_decor.php"), s.with(p, {{"decor_id", "107"}})), -5) << "level 2 decor";
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "1960"}})), "0");
    EXPECT_EQ(s.status(S("buy_decor.php"), s.with(p, {{"decor_id", "101"}})), 0);
    // This buys 30 points fewer than the matching step in BuyingAnItem to make room for decor 101,
    // and so ends on the same 45 coins.
    ASSERT_EQ(s.body(S("buy_points.php"), s.with(p, {{"points", "160"}})), "0");
    EXPECT_EQ(s.status(S("buy_decor.php"), s.with(p, {{"decor_id", "103"}})), -1032) << "costs 50, 45 left";
}

} // namespace
} // namespace svs::test
