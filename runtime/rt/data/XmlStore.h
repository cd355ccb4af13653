#pragma once
// The storage shared by an XmlDocument and every XmlElement handle into it,
// so that a handle keeps its document alive. Removed elements are moved under
// a hidden holder node instead of being freed, so a handle to a removed
// element stays safe to use (it is simply no longer in the tree).
#include <pugixml.hpp>

namespace rt {

struct XmlStore {
    pugi::xml_document doc;
    pugi::xml_node removed;

    // The document's root element (never the holder of removed elements).
    pugi::xml_node root() const {
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && n != removed) return n;
        return {};
    }
    pugi::xml_node removedHolder() {
        if (!removed) removed = doc.append_child(pugi::node_element);
        return removed;
    }
};

} // namespace rt
