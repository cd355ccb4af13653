/*
 * Builds, checks and copies whole XML trees held in a shared XmlStore. parse() loads the text and
 * then walks the top-level nodes to enforce a single root and no doctype; the other methods reach
 * the tree through store_->root(), which passes over the holder of removed elements. Handles given
 * out by root() and setRoot() share the store, so they stay usable after the XmlDocument is gone.
 */
#include "rt/data/XmlDocument.h"

#include "rt/data/XmlStore.h"

#include <sstream>

namespace rt {

XmlDocument::XmlDocument() : store_(std::make_shared<XmlStore>()) {}

std::optional<XmlDocument> XmlDocument::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<XmlDocument> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto store = std::make_shared<XmlStore>();
    if (error) error->clear();
    // No markup at all: an empty document.
    if (text.find('<') == std::string_view::npos) return XmlDocument(store);

    // The doctype is parsed only so that it can be refused.
    unsigned flags = pugi::parse_default | pugi::parse_doctype;
    // Without parse_doctype, pugixml would skip a doctype silently and the loop below could not
    // see it.
    pugi::xml_parse_result res = store->doc.load_buffer(text.data(), text.size(), flags);
    if (!res) return fail(std::string("malformed XML: ") + res.description() + " at offset " +
                          std::to_string(res.offset));
    int roots = 0;
    for (pugi::xml_node n = store->doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype) return fail("XML with a document type declaration is refused");
        if (n.type() == pugi::node_element) ++roots;
    }
    // pugixml itself accepts several top-level elements, so "<a/><b/>" loads without an error and
    // is refused here with roots at 2.
    if (roots != 1) return fail(roots == 0 ? "malformed XML: no root element" : "malformed XML: more than one root element");
    return XmlDocument(store);
}

std::optional<XmlDocument> XmlDocument::withRoot(std::string_view name) {
    if (!XmlElement::isValidName(name)) return std::nullopt;
    XmlDocument doc;
    doc.store_->doc.append_child(std::string(name).c_str());
    return doc;
}

bool XmlDocument::empty() const { return !store_->root(); }

XmlElement XmlDocument::root() const {
    pugi::xml_node r = store_->root();
    if (!r) return {};
    return XmlElement(store_, r);
}

XmlElement XmlDocument::setRoot(const XmlElement& element) {
    if (!element) return {};
    // Copy first: `element` may live inside the root being replaced.
    XmlDocument fresh = element.copy();
    // The old root is moved, not freed, so that handles into it keep pointing at live nodes.
    if (pugi::xml_node old = store_->root()) {
        store_->removedHolder().append_move(old);
    }
    pugi::xml_node placed = store_->doc.prepend_copy(fresh.store_->root());
    return XmlElement(store_, placed);
}

XmlDocument XmlDocument::copy() const {
    XmlDocument out;
    // Only the root is copied, so elements removed earlier do not come along.
    if (pugi::xml_node r = store_->root()) out.store_->doc.append_copy(r);
    return out;
}

std::string XmlDocument::toString() const {
    XmlElement r = root();
    return r ? r.toString() : std::string();
}

} // namespace rt
