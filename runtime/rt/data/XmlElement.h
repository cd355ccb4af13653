#pragma once
// A handle to one element of an XmlDocument; it keeps the document alive.
// An empty handle (a child that is not there) answers every query with
// nothing: "" for text, no attribute, no children. Names and attributes are
// matched with their exact case.
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct XmlStore;
class XmlDocument;

class XmlElement {
public:
    XmlElement() = default;

    bool valid() const { return bool(node_); }
    explicit operator bool() const { return valid(); }

    std::string name() const;
    // The element's own text (its first text or CDATA child), entities decoded.
    std::string text() const;
    std::optional<std::string> attribute(std::string_view name) const;
    std::string attributeOr(std::string_view name, std::string fallback = {}) const;
    bool hasAttribute(std::string_view name) const;

    // The first child element with that name, or an empty handle.
    XmlElement child(std::string_view name) const;
    // The text of the first child with that name ("" when there is none).
    std::string childText(std::string_view name) const;
    // Child elements in document order; all of them, or those with that name.
    std::vector<XmlElement> children() const;
    std::vector<XmlElement> children(std::string_view name) const;
    std::size_t childCount() const;
    std::size_t childCount(std::string_view name) const;
    XmlElement parent() const;
    bool inTree() const;

    // A new document whose root is a deep copy of this element.
    XmlDocument copy() const;

    // Edits. Children copied in come from any document (this one included)
    // and are deep copies; each call answers the new child, or an empty handle
    // when this handle is empty or the name is not a valid XML name.
    XmlElement appendChild(const XmlElement& from);
    XmlElement prependChild(const XmlElement& from);
    XmlElement appendElement(std::string_view name);
    XmlElement prependElement(std::string_view name);
    // Replaces the element's content by this text (escaped when written out).
    bool setText(std::string_view text);
    bool setAttribute(std::string_view name, std::string_view value);
    // Takes this element out of its parent. The root cannot be removed.
    bool remove();

    // The element as XML text, special characters escaped.
    std::string toString() const;

    bool operator==(const XmlElement& other) const { return node_ == other.node_; }

    static bool isValidName(std::string_view name);

private:
    XmlElement(std::shared_ptr<XmlStore> store, pugi::xml_node node) : store_(std::move(store)), node_(node) {}
    friend class XmlDocument;
    XmlElement insertCopy(const XmlElement& from, bool atEnd);

    std::shared_ptr<XmlStore> store_;
    pugi::xml_node node_;
};

} // namespace rt
