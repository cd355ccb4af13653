/*
 * Exercises XML parsing, querying, editing and writing through documents and the element handles
 * they hand out. Tests that need a filled tree parse one shared sample, so its counts and IDs
 * recur in the expectations. A handle refers to a live node: a change made through it shows in its
 * document, while copy, appendChild and prependChild make separate nodes. Handles stay usable
 * after the element is removed or the document object is gone. A lookup that finds nothing gives
 * an invalid handle, which answers with empty values and refuses changes.
 */
#include "rt/data/XmlDocument.h"
#include "rt/data/XmlElement.h"

#include <gtest/gtest.h>

using rt::XmlDocument;
using rt::XmlElement;

namespace {

// Two attributes differ only in case, one name holds an entity and one a CDATA section, and the
// last LOOK has no children. The line breaks and indents between elements are part of the text,
// yet are not counted as children.
const char* kLooks = R"(<?xml version="1.0"?>
<LOOKS TOTAL="3" total="x">
  <LOOK ID="7"><NAME>Ann &amp; Bo</NAME><ITEM>1</ITEM><ITEM>2</ITEM></LOOK>
  <LOOK ID="8"><NAME><![CDATA[<b>raw</b>]]></NAME></LOOK>
  <OTHER/>
  <LOOK ID="9"/>
</LOOKS>)";

// A parse failure is recorded with its message but does not stop the test, since EXPECT is used;
// the caller then goes on with an empty document.
XmlDocument parsed(const std::string& text) {
    std::string error;
    auto doc = XmlDocument::parse(text, &error);
    EXPECT_TRUE(doc.has_value()) << error;
    return doc ? *doc : XmlDocument();
}

// A missing ID becomes "?", so it shows up in the compared list instead of shortening it.
std::vector<std::string> ids(const std::vector<XmlElement>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.attributeOr("ID", "?"));
    return out;
}

TEST(XmlTest, QueriesElementsAttributesAndText) {
    XmlDocument doc = parsed(kLooks);
    XmlElement root = doc.root();
    EXPECT_EQ(root.name(), "LOOKS");
    EXPECT_EQ(root.attribute("TOTAL"), "3");
    EXPECT_EQ(root.attribute("total"), "x");
    EXPECT_FALSE(root.attribute("Total").has_value());
    EXPECT_EQ(ids(root.children("LOOK")), (std::vector<std::string>{"7", "8", "9"}));
    EXPECT_TRUE(root.children("look").empty());
    EXPECT_EQ(root.childCount(), 4u);
    EXPECT_EQ(root.childCount("LOOK"), 3u);

    auto looks = root.children("LOOK");
    EXPECT_EQ(looks[0].childText("NAME"), "Ann & Bo");
    EXPECT_EQ(looks[0].childCount("ITEM"), 2u);
    EXPECT_EQ(looks[0].children("ITEM")[1].text(), "2");
    EXPECT_EQ(looks[1].childText("NAME"), "<b>raw</b>");
    EXPECT_EQ(looks[2].childText("NAME"), "");
    EXPECT_EQ(looks[2].parent(), root);
    EXPECT_FALSE(root.parent().valid());
}

TEST(XmlTest, AMissingChildAnswersNothing) {
    XmlElement none = parsed(kLooks).root().child("MISSING");
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.name(), "");
    EXPECT_EQ(none.text(), "");
    EXPECT_FALSE(none.attribute("ID").has_value());
    EXPECT_EQ(none.childCount(), 0u);
    EXPECT_TRUE(none.children().empty());
    EXPECT_FALSE(none.child("X").valid());
    EXPECT_FALSE(none.appendElement("X").valid());
    EXPECT_FALSE(none.setText("t"));
    EXPECT_FALSE(none.remove());
    EXPECT_EQ(none.toString(), "");
}

TEST(XmlTest, ABodyWithoutMarkupIsAnEmptyDocument) {
    for (const std::string text : {"", "-1", "-2", "   \n", "OK"}) {
        // Starts non-empty so that the check below proves a successful parse clears it.
        std::string error = "unset";
        auto doc = XmlDocument::parse(text, &error);
        ASSERT_TRUE(doc.has_value()) << text;
        EXPECT_TRUE(error.empty());
        EXPECT_TRUE(doc->empty()) << text;
        EXPECT_FALSE(doc->root().valid());
        EXPECT_TRUE(doc->root().children("LOOK").empty());
        EXPECT_EQ(doc->toString(), "");
    }
}

TEST(XmlTest, BrokenMarkupIsAnError) {
    const std::string cases[] = {
        "<a>",
        "<a></b>",
        "<a><b></a>",
        "<a/><b/>",
        "-1 <",
        "<",
        "<a x=1/>",
        "<?xml version=\"1.0\"?>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
        "<!DOCTYPE a><a/>",
    };
    // "-1" alone parses as an empty document, but "-1 <" is an error because of its "<". A DOCTYPE
    // is refused even when it declares no entity, as the last case shows.
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(XmlDocument::parse(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(XmlTest, DeepCopiesAreIndependent) {
    XmlDocument doc = parsed(kLooks);
    XmlDocument twin = doc.copy();
    twin.root().appendElement("EXTRA");
    // Edits an existing child as well as the child list: a copy that shared its child nodes would
    // pass the count checks and still change the ID in the original.
    twin.root().children("LOOK")[0].setAttribute("ID", "70");
    EXPECT_EQ(doc.root().childCount(), 4u);
    EXPECT_EQ(twin.root().childCount(), 5u);
    EXPECT_EQ(doc.root().children("LOOK")[0].attribute("ID"), "7");

    XmlDocument one = doc.root().children("LOOK")[0].copy();
    EXPECT_EQ(one.root().name(), "LOOK");
    EXPECT_EQ(one.root().childText("NAME"), "Ann & Bo");
}

TEST(XmlTest, AppendsAndPrependsCopiesFromAnyDocument) {
    XmlDocument source = parsed(kLooks);
    auto items = XmlDocument::withRoot("ITEMS");
    ASSERT_TRUE(items.has_value());
    for (const auto& look : source.root().children("LOOK")) items->root().appendChild(look);
    items->root().prependChild(source.root().child("OTHER"));
    std::vector<std::string> names;
    for (const auto& c : items->root().children()) names.push_back(c.name() + c.attributeOr("ID"));
    EXPECT_EQ(names, (std::vector<std::string>{"OTHER", "LOOK7", "LOOK8", "LOOK9"}));

    // Later changes to the source do not reach the copies.
    source.root().children("LOOK")[0].child("NAME").setText("changed");
    EXPECT_EQ(items->root().children("LOOK")[0].childText("NAME"), "Ann & Bo");

    // An element copied into its own subtree is copied once, as it was.
    XmlElement first = source.root().child("LOOK");
    // The copied root contains first itself, so the copy has to be complete before it is attached;
    // otherwise it would take in its own growing subtree. Four children and three LOOKs are the
    // counts from before the call.
    XmlElement nested = first.appendChild(source.root());
    EXPECT_EQ(nested.name(), "LOOKS");
    EXPECT_EQ(nested.childCount(), 4u);
    EXPECT_EQ(nested.child("LOOK").childCount(), 3u);
}

TEST(XmlTest, NewElementsAndEscapedOutput) {
    auto doc = XmlDocument::withRoot("SHORT");
    ASSERT_TRUE(doc.has_value());
    XmlElement item = doc->root().appendElement("ITEM");
    EXPECT_TRUE(item.setText("a<b&c"));
    EXPECT_TRUE(item.setAttribute("q", "\"<"));
    doc->root().prependElement("LONG");
    EXPECT_EQ(doc->toString(), "<SHORT><LONG/><ITEM q=\"&quot;&lt;\">a&lt;b&amp;c</ITEM></SHORT>");
    // What is written reads back the same.
    XmlDocument back = parsed(doc->toString());
    EXPECT_EQ(back.root().childText("ITEM"), "a<b&c");
    EXPECT_EQ(back.root().child("ITEM").attribute("q"), "\"<");

    // An empty name, a leading digit or hyphen, a blank and a "<" are each refused, for roots,
    // elements and attributes alike.
    for (const std::string bad : {"", "1abc", "a b", "a<b", "-x"}) {
        EXPECT_FALSE(XmlDocument::withRoot(bad).has_value()) << bad;
        EXPECT_FALSE(doc->root().appendElement(bad).valid()) << bad;
        EXPECT_FALSE(item.setAttribute(bad, "v")) << bad;
    }
}

TEST(XmlTest, RemovedElementsLeaveTheTreeButStaySafe) {
    XmlDocument doc = parsed(kLooks);
    XmlElement eight = doc.root().children("LOOK")[1];
    XmlElement name = eight.child("NAME");
    EXPECT_TRUE(eight.remove());
    EXPECT_EQ(ids(doc.root().children("LOOK")), (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(doc.root().childCount(), 3u);
    EXPECT_FALSE(eight.inTree());
    EXPECT_FALSE(eight.remove());
    EXPECT_EQ(eight.attribute("ID"), "8");
    EXPECT_EQ(name.text(), "<b>raw</b>");
    EXPECT_FALSE(doc.root().remove());
    EXPECT_EQ(doc.toString().find("ID=\"8\""), std::string::npos);

    // Replacing text keeps handles to the old children usable.
    XmlElement look7 = doc.root().child("LOOK");
    XmlElement item = look7.child("ITEM");
    // setText drops the element children too: NAME and two ITEMs go, so the count falls from 3 to
    // 0.
    look7.setText("plain");
    EXPECT_EQ(look7.text(), "plain");
    EXPECT_EQ(look7.childCount(), 0u);
    EXPECT_EQ(item.text(), "1");
}

TEST(XmlTest, AHandleKeepsItsDocumentAlive) {
    XmlElement kept;
    {
        XmlDocument doc = parsed(kLooks);
        // doc goes out of scope right after this, leaving kept as the only handle; the parent must
        // survive too, not just the node held.
        kept = doc.root().child("LOOK").child("NAME");
    }
    EXPECT_EQ(kept.text(), "Ann & Bo");
    EXPECT_EQ(kept.parent().attribute("ID"), "7");
}

TEST(XmlTest, SetRootReplacesTheWholeTree) {
    XmlDocument doc = parsed(kLooks);
    XmlElement old = doc.root();
    // The new root comes from the tree being replaced, so it must be read before that tree is let
    // go.
    XmlElement placed = doc.setRoot(old.child("LOOK"));
    EXPECT_EQ(placed.name(), "LOOK");
    EXPECT_EQ(doc.root(), placed);
    EXPECT_EQ(doc.root().childText("NAME"), "Ann & Bo");
    EXPECT_FALSE(old.inTree());
    EXPECT_EQ(doc.toString(), "<LOOK ID=\"7\"><NAME>Ann &amp; Bo</NAME><ITEM>1</ITEM><ITEM>2</ITEM></LOOK>");
}

} // namespace
