/*
 * Reads and edits one element through a pugixml node paired with the shared store that owns it.
 * Lookups walk the direct children or attributes and compare exact names, and a miss gives an
 * empty handle or no value, so calls can be chained. Elements copied in pass through a document of
 * their own, while removed content moves under the store's holder; parent() and inTree() therefore
 * have to tell that holder from the real tree.
 */
#include "rt/data/XmlElement.h"

#include "rt/data/XmlDocument.h"
#include "rt/data/XmlStore.h"

#include <sstream>

namespace rt {

namespace {

// Takes an unsigned byte, since a signed char would never reach 0x80. Every byte from there up is
// accepted without decoding, so UTF-8 letters pass: "é" is C3 A9, and both bytes count as name
// starts.
bool nameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80; }
bool nameChar(unsigned char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

} // namespace

// "a-1" passes, "-a" and "1a" do not. A NUL byte fails as well, so the edits below can hand a
// checked name to pugixml through c_str() without it being cut short.
bool XmlElement::isValidName(std::string_view name) {
    if (name.empty() || !nameStart(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!nameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string XmlElement::name() const { return node_ ? node_.name() : ""; }

// Child elements are stepped over, not read: "<a><b>x</b>y</a>" gives "y".
std::string XmlElement::text() const { return node_ ? node_.text().get() : ""; }

std::optional<std::string> XmlElement::attribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    // The first match wins when an attribute is repeated.
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return std::string(a.value());
    return std::nullopt;
}

std::string XmlElement::attributeOr(std::string_view name, std::string fallback) const {
    auto v = attribute(name);
    // The fallback stands in only for a missing attribute; one that is present but empty answers
    // "".
    return v ? *v : std::move(fallback);
}

bool XmlElement::hasAttribute(std::string_view name) const { return attribute(name).has_value(); }

XmlElement XmlElement::child(std::string_view name) const {
    if (!node_) return {};
    for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && name == n.name()) return XmlElement(store_, n);
    return {};
}

// Needs no check of its own, because text() of the empty handle is "".
std::string XmlElement::childText(std::string_view name) const { return child(name).text(); }

std::vector<XmlElement> XmlElement::children() const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) out.push_back(XmlElement(store_, n));
    return out;
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && name == n.name()) out.push_back(XmlElement(store_, n));
    return out;
}

std::size_t XmlElement::childCount() const {
    std::size_t count = 0;
    if (node_)
        for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) ++count;
    return count;
}

std::size_t XmlElement::childCount(std::string_view name) const {
    std::size_t count = 0;
    if (node_)
        for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && name == n.name()) ++count;
    return count;
}

XmlElement XmlElement::parent() const {
    if (!node_) return {};
    pugi::xml_node p = node_.parent();
    // The root's parent is the document node, and a removed element's parent is the holder;
    // neither is an element of the tree, so both answer an empty handle. An element deeper inside
    // a removed one still finds its parent.
    if (!p || p.type() != pugi::node_element || p == store_->removed) return {};
    return XmlElement(store_, p);
}

// Climbs to the topmost element and compares it with the root. For anything removed the climb ends
// at the holder, which root() never answers, so the result is false. An element of a replaced root
// is out of the tree in the same way.
bool XmlElement::inTree() const {
    if (!node_) return false;
    pugi::xml_node n = node_;
    while (n.parent() && n.parent().type() == pugi::node_element) n = n.parent();
    return n == store_->root();
}

XmlDocument XmlElement::copy() const {
    XmlDocument out;
    if (node_) out.store_->doc.append_copy(node_);
    return out;
}

XmlElement XmlElement::insertCopy(const XmlElement& from, bool atEnd) {
    if (!node_ || !from) return {};
    // Copying an element into its own subtree goes through a separate document first.
    XmlDocument holder = from.copy();
    // The holder document contains nothing but the copy, so its root is exactly the element to
    // insert, and `from` itself is left untouched.
    pugi::xml_node source = holder.store_->root();
    pugi::xml_node placed = atEnd ? node_.append_copy(source) : node_.prepend_copy(source);
    if (!placed) return {};
    return XmlElement(store_, placed);
}

XmlElement XmlElement::appendChild(const XmlElement& from) { return insertCopy(from, true); }

XmlElement XmlElement::prependChild(const XmlElement& from) { return insertCopy(from, false); }

XmlElement XmlElement::appendElement(std::string_view name) {
    if (!node_ || !isValidName(name)) return {};
    return XmlElement(store_, node_.append_child(std::string(name).c_str()));
}

XmlElement XmlElement::prependElement(std::string_view name) {
    if (!node_ || !isValidName(name)) return {};
    return XmlElement(store_, node_.prepend_child(std::string(name).c_str()));
}

bool XmlElement::setText(std::string_view text) {
    if (!node_) return false;
    // Earlier children go to the removed holder, so handles to them stay safe.
    while (pugi::xml_node c = node_.first_child()) store_->removedHolder().append_move(c);
    // A text node is added even for an empty text, after the loop has emptied the element.
    return node_.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

bool XmlElement::setAttribute(std::string_view name, std::string_view value) {
    if (!node_ || !isValidName(name)) return false;
    std::string key(name);
    // An existing attribute keeps its place and gets the new value; a new one goes last. The
    // lookup needs a terminated string, hence the copy of the name.
    pugi::xml_attribute a = node_.attribute(key.c_str());
    if (!a) a = node_.append_attribute(key.c_str());
    return a.set_value(std::string(value).c_str());
}

bool XmlElement::remove() {
    // An element already removed fails inTree(), so a second call answers false and moves nothing.
    // The handle still works after a removal and can be passed to appendChild() to put a copy
    // back.
    if (!node_ || !inTree() || node_ == store_->root()) return false;
    return bool(store_->removedHolder().append_move(node_));
}

std::string XmlElement::toString() const {
    if (!node_) return {};
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so the output holds no whitespace that is not
    // in the tree.
    node_.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace rt
