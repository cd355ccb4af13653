// The data the shops, the wardrobe panel, the photo studio and the decor
// browser ask for: a shop's description, a catalog item list (from the
// catalog host), the items of one shop look, a decor catalog and the items
// or decor of one category. Replies are handed on as they come; only the
// items of a shop look wait for the player to still be in the shop, and a
// reply whose receiver has gone is dropped.
#include "game/data/DataManager.h"

#include "game/cities/BoutiqueDataObject.h"
#include "game/data/ReplyForm.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

std::string section() {
    auto main = Main::getInstance();
    return main ? main->current_section : std::string();
}

// An id given as text goes into the query as one value, whatever it holds.
std::string queryValue(const std::string& text) { return rt::FormFields::escape(text); }

void trace(const std::string& what, const std::string& text) { Tracer::out("DataManager > " + what + " : " + text); }

std::optional<rt::XmlDocument> readXml(const char* what, const std::string& body) {
    std::string why;
    auto xml = ReplyForm::xml(body, &why);
    if (!xml) trace(what, "undecodable reply: " + why);
    return xml;
}

} // namespace

void DataManager::get_boutique_data(
    const std::shared_ptr<BoutiqueDataObject>& bdo,
    std::function<void(const std::shared_ptr<BoutiqueDataObject>&, const std::string&)> callback) {
    if (!bdo) return;
    auto out = make_request(Constants::SERVER_JSON + "boutique_data.php?boutique_id=" + std::to_string(bdo->id));
    make_loader();
    send(std::move(out), [bdo, callback](const std::string& body) {
        if (callback) callback(bdo, body);
    });
}

void DataManager::get_items_xml(const std::string& boutique_id, std::weak_ptr<const void> receiver,
                                std::function<void(const rt::XmlDocument&)> callback) {
    auto out = make_request(Constants::SERVER_CATALOG_XML + "boutique_items.php?boutique_id=" + queryValue(boutique_id));
    make_loader();
    send(std::move(out), [receiver, callback, boutique_id](const std::string& body) {
        if (receiver.expired()) {
            trace("get_items_xml", "no receiver for the catalog of " + boutique_id + "; dropped");
            return;
        }
        auto xml = readXml("get_items_xml", body);
        if (xml && callback) callback(*xml);
    });
}

void DataManager::get_boutique_look_xml_to(const std::string& id, std::weak_ptr<const void> receiver,
                                           std::function<void(const rt::XmlDocument&)> deliver) {
    auto out = make_request(Constants::SERVER_XML + "boutique_look_items.php?id=" + queryValue(id));
    make_loader();
    send(std::move(out), [receiver, deliver, id](const std::string& body) {
        if (section() != "boutique") {
            trace("get_boutique_look_xml", "the shop was left; the items of look " + id + " are dropped");
            return;
        }
        if (receiver.expired()) {
            trace("get_boutique_look_xml", "the figure has gone; the items of look " + id + " are dropped");
            return;
        }
        auto xml = readXml("get_boutique_look_xml", body);
        if (xml && deliver) deliver(*xml);
    });
}

void DataManager::get_boutique_decor(std::int64_t id, std::function<void(const rt::JsonValue&)> callback) {
    auto out = make_request(Constants::SERVER_JSON + "boutique_decor.php?boutique_id=" + std::to_string(id));
    make_loader();
    send(std::move(out), [callback](const std::string& body) {
        std::string why;
        auto list = ReplyForm::bareJson(body, &why);
        if (!list || !list->isArray()) {
            trace("get_boutique_decor", "not a decor catalog: " + (list ? std::string("not a list") : why));
            return;
        }
        if (callback) callback(*list);
    });
}

namespace {

// A category request: success with the envelope's data on status 0; fail
// on any other ending, so that a screen waiting for the category (its
// preloader showing) is never left waiting.
void categoryRequest(DataManager& dm, const std::string& script, std::int64_t category_id,
                     std::function<void(const rt::JsonValue&)> success, std::function<void()> fail) {
    auto out = dm.make_request(Constants::SERVER_JSON + script);
    out.fields.add("category_id", std::to_string(category_id));
    dm.make_loader();
    auto failed = [fail] {
        if (fail) fail();
    };
    dm.send(
        std::move(out),
        [script, success, failed](const std::string& body) {
            bool answered = false;
            DataManager::onEnvelope(
                script, body,
                [&](const Envelope& e) {
                    answered = true;
                    if (success) success(e.data);
                },
                [&](const Envelope&) {
                    answered = true;
                    failed();
                });
            if (!answered) failed();
        },
        failed);
}

} // namespace

void DataManager::load_decor_category(std::int64_t category_id, std::function<void(const rt::JsonValue&)> success,
                                      std::function<void()> fail) {
    categoryRequest(*this, "load_decor_category.php", category_id, std::move(success), std::move(fail));
}

void DataManager::load_item_category(std::int64_t category_id, std::function<void(const rt::JsonValue&)> success,
                                     std::function<void()> fail) {
    categoryRequest(*this, "load_item_category.php", category_id, std::move(success), std::move(fail));
}

} // namespace game
