/*
 * Saves pictures one question at a time through the shared save dialog. save checks and encodes
 * the picture and puts it at the back of queue_; ask_next opens the dialog for the front one, and
 * the dialog's SELECT or CANCEL event comes back through answered, which writes or drops that
 * request and asks for the next. asking_ is true only while the open question is ours, and the
 * request being asked stays at the front until it is answered.
 */
#include "game/ui/PhotoSave.h"

#include "rt/core/Loop.h"
#include "rt/device/Gallery.h"
#include "rt/display/BitmapData.h"
#include "rt/fs/Files.h"
#include "rt/fs/SaveDialog.h"
#include "game/main/Services.h"
#include "game/util/Tracer.h"

#include <cmath>

namespace game {

namespace {

std::shared_ptr<PhotoSave>& slot() {
    static std::shared_ptr<PhotoSave> instance;
    return instance;
}

const char* const kListenKey = "photo_save:answer";

std::int64_t nowMs() {
    auto* loop = rt::Loop::currentOrNull();
    // Without a loop the time is 0, so names start from there, such as "SG_look_0.png", and write
    // moves on past those taken.
    return loop ? std::int64_t(std::floor(loop->clock().wallTime())) : 0;
}

} // namespace

std::shared_ptr<PhotoSave> PhotoSave::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<PhotoSave>();
    return s;
}

void PhotoSave::resetForTests() {
    if (auto& s = slot())
        if (auto d = s->dialog_.lock()) {
            // The dialog is not owned here and may outlive the instance, so the listeners keyed on
            // its address are taken off first.
            d->removeEventListener(rt::Event::SELECT, rt::ListenerId::keyed(s.get(), kListenKey));
            d->removeEventListener(rt::Event::CANCEL, rt::ListenerId::keyed(s.get(), kListenKey));
        }
    slot().reset();
}

bool PhotoSave::known_prefix(const std::string& prefix) {
    // The match is exact, case included: the two boutique prefixes differ only in one capital
    // letter.
    return prefix == LOOK_PREFIX || prefix == MY_BOUTIQUE_PREFIX || prefix == BOUTIQUE_VISIT_PREFIX;
}

std::string PhotoSave::file_name(const std::string& prefix, std::int64_t ms) {
    return prefix + std::to_string(ms) + ".png";
}

std::filesystem::path PhotoSave::folder() {
    std::filesystem::path desktop = Services::getInstance().desktopFolder;
    // A folder set in Services wins over the runtime's desktop directory.
    if (desktop.empty()) desktop = rt::Files().desktopDirectory();
    return desktop / FOLDER;
}

void PhotoSave::save(const std::shared_ptr<rt::BitmapData>& picture, const std::string& prefix) {
    if (!known_prefix(prefix)) {
        Tracer::out("PhotoSave > save : refused the file-name prefix \"" + prefix + "\"", false);
        return;
    }
    if (!picture || picture->disposed()) {
        Tracer::out("PhotoSave > save : no picture to save", false);
        return;
    }
    if (!Services::getInstance().saveDialog) {
        Tracer::out("PhotoSave > save : no save dialog on this device", false);
        return;
    }
    // Encoded now: the file holds the picture of the moment of the tap,
    // whenever the question is answered.
    queue_.push_back({picture->encodePNG(), prefix, nowMs()});
    // When an earlier request was held back by someone else's question, this asks for that one
    // again, not for the picture just added.
    if (!asking_) ask_next();
}

void PhotoSave::listen_to(const std::shared_ptr<rt::SaveDialog>& dialog) {
    auto old = dialog_.lock();
    // ask_next calls this for every question, so a dialog already listened to is left as it is.
    if (old == dialog) return;
    if (old) {
        old->removeEventListener(rt::Event::SELECT, rt::ListenerId::keyed(this, kListenKey));
        old->removeEventListener(rt::Event::CANCEL, rt::ListenerId::keyed(this, kListenKey));
    }
    dialog_ = dialog;
    std::weak_ptr<PhotoSave> weak = weak_from_this();
    dialog->addEventListener(rt::Event::SELECT, rt::ListenerId::keyed(this, kListenKey), [weak](rt::Event&) {
        if (auto s = weak.lock()) s->answered(true);
    });
    dialog->addEventListener(rt::Event::CANCEL, rt::ListenerId::keyed(this, kListenKey), [weak](rt::Event&) {
        if (auto s = weak.lock()) s->answered(false);
    });
}

void PhotoSave::ask_next() {
    // Cleared first, so that each way out leaves it false except the one where the dialog has
    // accepted our question.
    asking_ = false;
    if (queue_.empty()) return;
    auto dialog = Services::getInstance().saveDialog;
    if (!dialog) {
        Tracer::out("PhotoSave > save : the save dialog is gone; " + std::to_string(queue_.size()) +
                        " picture(s) not saved",
                    false);
        queue_.clear();
        return;
    }
    // Must come before browseForSave: even when the dialog refuses, these listeners are what tells
    // us that the other question has ended.
    listen_to(dialog);
    const auto& next = queue_.front();
    if (dialog->browseForSave(DIALOG_TITLE, folder() / file_name(next.prefix, next.ms))) {
        asking_ = true;
        return;
    }
    // Another question is open: ours is asked once that one is answered.
    Tracer::out("PhotoSave > save : waiting for the open save dialog", false);
}

void PhotoSave::answered(bool confirmed) {
    if (!asking_) {
        // The answer to someone else's question: now ours can be asked.
        ask_next();
        return;
    }
    if (queue_.empty()) return;
    // The request is moved out before pop_front destroys its place in the queue.
    Request request = std::move(queue_.front());
    queue_.pop_front();
    if (confirmed) write(request);
    else Tracer::out("PhotoSave > save : cancelled " + file_name(request.prefix, request.ms));
    // Runs after a cancel or a failed write too; otherwise asking_ would stay true and later saves
    // would only pile up in the queue.
    ask_next();
}

void PhotoSave::write(const Request& request) {
    const auto dir = folder();
    std::string error;
    if (!rt::Files::makeDirectories(dir, &error)) {
        Tracer::out("PhotoSave > save : " + error, false);
        return;
    }
    for (int i = 0; i < MAX_NAME_TRIES; ++i) {
        // With 1500 and 1501 taken, a look asked for at 1500 becomes "SG_look_1502.png". The last
        // name tried is 999 after the request's time.
        const auto path = dir / file_name(request.prefix, request.ms + i);
        if (rt::Files::exists(path)) continue;
        if (!rt::Files::writeNew(path, request.png, &error)) {
            // A file that exists now means the name was lost to another writer, so the next one is
            // tried. Any other failure would likely repeat with each name and ends the save.
            if (rt::Files::exists(path)) continue; // taken meanwhile
            Tracer::out("PhotoSave > save : " + error, false);
            return;
        }
        std::error_code ec;
        // If the full path cannot be worked out, the gallery gets the path as it was built.
        auto full = std::filesystem::absolute(path, ec);
        const std::string native = (ec ? path : full).string();
        Tracer::out("PhotoSave > save : wrote " + native);
        if (auto gallery = Services::getInstance().gallery) gallery->call("refresh", native);
        else Tracer::out("PhotoSave > save : no gallery to refresh", false);
        return;
    }
    Tracer::out("PhotoSave > save : no free name after " + file_name(request.prefix, request.ms), false);
}

} // namespace game
