/*
 * Loads the message center's art package, shows the welcome face built from it, takes in the
 * server's message lists and closes the window again. load_swf hands a finished package to
 * package_loaded, while an init_welcome that comes too early only sets pendingInit and is run
 * again from there, so the two may be called in either order. Closing drops the face and the
 * records but keeps package_, so opening again needs no new load.
 */
#include "game/messages/MessageCenter.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "rt/core/Loop.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

std::shared_ptr<MessageCenter>& slot() {
    static std::shared_ptr<MessageCenter> instance;
    return instance;
}

} // namespace

// Built by make_shared because load_swf and init_welcome need weak_from_this, which gives an empty
// pointer for an object that no shared_ptr owns.
std::shared_ptr<MessageCenter> MessageCenter::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<MessageCenter>();
    return s;
}

void MessageCenter::resetForTests() {
    if (auto& s = slot()) {
        s->fetch_.reset();
        s->removeAllListeners();
    }
    slot().reset();
}

// Does nothing while a fetch runs or the package is held. After a failed load fetch_ is empty
// again, so a further call retries.
void MessageCenter::load_swf() {
    if (fetch_ || package_) return;
    fetch_ = std::make_shared<ArtFetch>();
    std::weak_ptr<MessageCenter> weak = weak_from_this();
    auto finish = [weak](const std::string* why) {
        auto s = weak.lock();
        if (!s || !s->fetch_) return;
        auto f = std::move(s->fetch_);
        // finish runs inside an event of the fetch's own loader, so the posted task keeps the
        // fetch alive until the loop gets to it, instead of letting it be destroyed during its own
        // dispatch.
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([f] {});
        auto package = f->loader()->package();
        if (!why && package) s->package_loaded(package);
        else Tracer::out("MessageCenter > load_swf : " + (why ? *why : std::string("not a package")));
    };
    auto& info = fetch_->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(nullptr); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : "the load failed";
        finish(&why);
    });
    fetch_->start(Constants::SERVER_SWF + Constants::MESSAGE_CENTER_FILENAME + Constants::ART_EXTENSION);
}

void MessageCenter::package_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    package_ = package;
    Tracer::out(std::string("MessageCenter > load_swf : loaded") + (pendingInit ? ", the welcome waited" : ""));
    if (pendingInit) init_welcome();
}

void MessageCenter::init_welcome() {
    if (!package_) {
        Tracer::out("MessageCenter > init_welcome : waits for its package");
        pendingInit = true;
        return;
    }
    // Cleared before the checks below, so a missing shell or symbol gives up this welcome rather
    // than leaving it waiting.
    pendingInit = false;
    auto shell = MainViewController::getInstance();
    auto face = package_->instantiateAs<rt::MovieClip>("welcome_messages");
    if (!shell || !face) {
        Tracer::out("MessageCenter > init_welcome : no welcome center to show");
        return;
    }
    mode = WELCOME;
    view = face;
    face->setName("welcome_messages");
    auto user = UserData::getInstance();
    auto setText = [&](const char* name, const std::string& t) {
        if (auto f = std::dynamic_pointer_cast<rt::TextField>(face->getChildByName(name))) f->setText(t);
    };
    setText("username_txt", user->first_name.empty() ? user->user_name : user->first_name);
    const auto& away = user->offline_data;
    // Fractions are cut, 12.9 to 12, and a value that is no number counts as 0.
    auto whole = [&](const char* key) {
        const auto& v = away[key];
        return std::to_string(v.isNumber() ? static_cast<long long>(v.asNumber()) : 0LL);
    };
    setText("votes_txt", whole("votes"));
    setText("fcash_txt", whole("coins"));
    setText("glamduels_txt", whole("glamduels_won"));
    if (auto none = face->getChildByName("no_messages")) none->setVisible(true);
    std::weak_ptr<MessageCenter> weak = weak_from_this();
    if (auto close = face->getChildByName("close_mc"))
        Util::simpleButton(close, [weak] {
            if (auto s = weak.lock()) s->close();
        });
    shell->addMessageCenter(face);
    shell->showMessageCenter();
}

void MessageCenter::messages_loaded(const rt::JsonValue& list) {
    if (message_view && message_view->visible())
        if (auto shell = MainViewController::getInstance()) shell->hide_preloader();
    // Stored before show_message_list runs, because that callback shows the rows of all_messages.
    set_messages(list);
    if (show_message_list) show_message_list(list);
    else Tracer::out("MessageCenter > messages_loaded : kept; the message rows are not part of this build yet");
}

// The records and views are dropped before the layer is hidden, so listeners to the closing find
// no old ones here.
void MessageCenter::close() {
    view.reset();
    message_view.reset();
    messages = rt::JsonValue();
    all_messages.clear();
    has_messages = false;
    rows.clear();
    mode = -1;
    if (auto shell = MainViewController::getInstance()) shell->hideMessageCenter();
}

} // namespace game
