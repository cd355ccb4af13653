#pragma once
// An XML document read with pugixml: no DTD (a document that declares one is
// refused), no entity beyond the five standard ones and character references,
// nothing fetched. A body with no markup at all ("", "-1", "-2") reads as an
// empty document, which is not an error; broken markup is an error.
// Copies of an XmlDocument share the same tree; copy() makes a deep copy.
#include "rt/data/XmlElement.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct XmlStore;

class XmlDocument {
public:
    // An empty document (no root).
    XmlDocument();

    // On failure the result is empty and *error (when given) says what and where.
    static std::optional<XmlDocument> parse(std::string_view text, std::string* error = nullptr);
    // A document holding one new empty element; empty when the name is not a valid XML name.
    static std::optional<XmlDocument> withRoot(std::string_view name);

    bool empty() const;
    // The root element, or an empty handle for an empty document.
    XmlElement root() const;
    // Replaces the root by a deep copy of `element` (from any document); answers the new root.
    XmlElement setRoot(const XmlElement& element);
    XmlDocument copy() const;
    // The root element as XML text (no declaration); "" for an empty document.
    std::string toString() const;

private:
    explicit XmlDocument(std::shared_ptr<XmlStore> store) : store_(std::move(store)) {}
    friend class XmlElement;
    std::shared_ptr<XmlStore> store_;
};

} // namespace rt
