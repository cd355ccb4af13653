/*
 * Asks one save question at a time and turns the answer into an event. browseForSave wraps the
 * reply in a callback that goes to the presenter or, without one, to a timer that answers from the
 * settings. Both ways meet in that callback, which posts finish() to the loop.
 */
#include "rt/fs/SaveDialog.h"

#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"

namespace rt {

namespace {
// Returns a reference, so the setter below writes into the runtime context itself.
SaveDialog::Presenter& defaultPresenter() {
    return RuntimeContext::current("the save dialog's default presenter").saveDialogPresenter();
}
} // namespace

void SaveDialog::setDefaultPresenter(Presenter p) { defaultPresenter() = std::move(p); }

// The default presenter is copied here, so changing it later does not affect this dialog. Null
// settings are replaced by an empty set.
SaveDialog::SaveDialog(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal)
    : settings_(settings ? std::move(settings) : std::make_shared<DeviceSettings>()), journal_(std::move(journal)),
      presenter_(defaultPresenter()) {}

SaveDialog::~SaveDialog() = default;

bool SaveDialog::browseForSave(const std::string& title, const std::filesystem::path& suggested) {
    if (open_) return false;
    open_ = true;
    std::uint64_t question = ++question_;
    if (journal_) journal_->add("save-dialog ask " + suggested.string());

    std::weak_ptr<int> alive = alive_;
    Loop& loop = Loop::current();
    auto serial = loop.serial();
    auto answered = std::make_shared<bool>(false);
    // Whoever answers, and however soon, the event comes on a later turn.
    Answer answer = [this, alive, answered, serial, question](std::optional<std::filesystem::path> chosen) {
        // The flag is shared by all copies of the callback, so only the first answer counts.
        if (*answered) return;
        *answered = true;
        auto* l = Loop::currentOrNull();
        // An answer given when the asking loop is no longer current is dropped.
        if (!l || l->serial() != serial) return;
        l->post([this, alive, question, chosen = std::move(chosen)] {
            // The dialog may be destroyed before this turn. alive_ goes with it, so the lock must
            // be tested before question_ is read.
            if (alive.lock() && question == question_) finish(chosen);
        });
    };

    if (presenter_) {
        presenter_(title, suggested, std::move(answer));
        return true;
    }
    std::string setting = settings_->get("saveDialog.answer", "accept");
    double delay = settings_->getDouble("saveDialog.delayMs", 0);
    std::optional<std::filesystem::path> chosen;
    // A setting of "/tmp/a.png" selects that path; a relative "a.png" leaves chosen empty and so
    // cancels.
    if (setting == "accept") chosen = suggested;
    else if (!setting.empty() && setting[0] == '/') chosen = std::filesystem::path(setting);
    // "cancel", and anything not understood, cancels.
    loop.schedule(delay, [answer = std::move(answer), chosen] { answer(chosen); });
    return true;
}

void SaveDialog::finish(std::optional<std::filesystem::path> chosen) {
    // Cleared before the event, so a listener can ask again at once.
    open_ = false;
    // An empty path counts as a cancel, which leaves the earlier selection in place.
    if (chosen && !chosen->empty()) {
        selected_ = *chosen;
        if (journal_) journal_->add("save-dialog select " + selected_.string());
        Event e(Event::SELECT, false, selected_.string());
        dispatchEvent(e);
    } else {
        if (journal_) journal_->add("save-dialog cancel");
        Event e(Event::CANCEL);
        dispatchEvent(e);
    }
}

} // namespace rt
