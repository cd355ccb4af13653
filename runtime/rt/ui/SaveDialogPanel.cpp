/*
 * Shows a "Save As" question on the stage and hands the typed path, or nothing, to an answer
 * call-back. show builds the panel, adds it and gives the path field the focus; presenterFor wraps
 * show in a function that SaveDialog can call. The buttons and the Enter and Escape keys lead
 * through save or cancel to close, the one place that removes the panel and answers.
 */
#include "rt/ui/SaveDialogPanel.h"

#include "rt/display/Stage.h"
#include "rt/display/TextField.h"

namespace rt {

namespace {

std::shared_ptr<TextField> label(const std::string& text, double size, bool bold, std::uint32_t color) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.font = "Arial";
    f.size = size;
    f.bold = bold;
    f.color = color;
    t->setDefaultTextFormat(f);
    t->setText(text);
    t->setSelectable(false);
    t->setMouseEnabled(false);
    return t;
}

std::shared_ptr<Sprite> button(const std::string& name, const std::string& text, std::uint32_t fill) {
    auto b = std::make_shared<Sprite>();
    b->setName(name);
    b->graphics().beginFill(fill);
    b->graphics().drawRoundRect(0, 0, 120, 36, 10, 10);
    b->graphics().endFill();
    b->setButtonMode(true);
    // The text on top would otherwise be the target of the click in place of the button.
    b->setMouseChildren(false);
    auto t = label(text, 16, true, 0xFFFFFF);
    t->setBoxSize(120, 24);
    TextFormat centred;
    centred.align = TextAlign::Center;
    t->setTextFormat(centred);
    t->setY(8);
    b->addChild(t);
    return b;
}

} // namespace

std::shared_ptr<SaveDialogPanel> SaveDialogPanel::show(Stage& stage, const std::string& title,
                                                       const std::filesystem::path& suggested,
                                                       SaveDialog::Answer answer) {
    auto panel = std::make_shared<SaveDialogPanel>(Key{});
    panel->setName("save_dialog");
    panel->answer_ = std::move(answer);
    // The panel must already be held by a shared_ptr, because build calls shared_from_this; build
    // also makes path_, which takes the focus below.
    panel->build(stage, title, suggested);
    stage.addChild(panel);
    stage.setFocus(panel->path_);
    return panel;
}

SaveDialog::Presenter SaveDialogPanel::presenterFor(const std::shared_ptr<Stage>& stage) {
    // Held weakly, so an installed presenter does not keep the stage alive.
    std::weak_ptr<Stage> weak = stage;
    return [weak](const std::string& title, const std::filesystem::path& suggested, SaveDialog::Answer answer) {
        auto s = weak.lock();
        if (!s) {
            answer(std::nullopt); // no window any more: nothing can be chosen
            return;
        }
        // The returned pointer is dropped here; being a child of the stage keeps the panel alive.
        show(*s, title, suggested, std::move(answer));
    };
}

void SaveDialogPanel::build(Stage& stage, const std::string& title, const std::filesystem::path& suggested) {
    const double w = stage.stageWidth(), h = stage.stageHeight();
    // A veil over everything below takes the pointer while the question is open.
    graphics().beginFill(0x000000, 0.4);
    graphics().drawRect(0, 0, w, h);
    graphics().endFill();
    auto box = std::make_shared<Sprite>();
    box->setName("box");
    box->graphics().beginFill(0xFFFFFF);
    box->graphics().drawRoundRect(0, 0, 560, 190, 16, 16);
    box->graphics().endFill();
    // Centres the 560 by 190 box: on a stage of 800 by 600 it lies at (120, 205).
    box->setX((w - 560) / 2);
    box->setY((h - 190) / 2);
    addChild(box);

    auto heading = label(title.empty() ? "Save As" : title, 20, true, 0x2B1D3A);
    heading->setName("title_txt");
    heading->setBoxSize(520, 30);
    heading->setX(20);
    heading->setY(16);
    box->addChild(heading);

    path_ = std::make_shared<TextField>();
    path_->setName("path_txt");
    TextFormat f;
    f.font = "Arial";
    f.size = 15;
    f.color = 0x202020;
    path_->setDefaultTextFormat(f);
    path_->setType(TextFieldType::Input);
    path_->setBackground(true);
    path_->setBackgroundColor(0xF1EAF6);
    path_->setBorder(true);
    path_->setBoxSize(520, 28);
    path_->setX(20);
    path_->setY(62);
    path_->setText(suggested.string());
    // An empty selection at the end puts the caret behind the suggested path, ready for typing.
    path_->setSelection(path_->length(), path_->length());
    box->addChild(path_);

    auto saveBtn = button("save_btn", "Save", 0xE93D8F);
    // The buttons are 120 wide: Save covers 290 to 410 and Cancel 420 to 540, which is also the
    // right edge of the path field.
    saveBtn->setX(290);
    saveBtn->setY(130);
    auto cancelBtn = button("cancel_btn", "Cancel", 0x7A6A88);
    cancelBtn->setX(420);
    cancelBtn->setY(130);
    box->addChild(saveBtn);
    box->addChild(cancelBtn);

    // The panel owns its children and they own these listeners, so a strong pointer here would be
    // a cycle that never frees the panel.
    std::weak_ptr<SaveDialogPanel> self = std::static_pointer_cast<SaveDialogPanel>(shared_from_this());
    saveBtn->addEventListener(MouseEvent::CLICK, [self](Event&) {
        if (auto p = self.lock()) p->save();
    });
    cancelBtn->addEventListener(MouseEvent::CLICK, [self](Event&) {
        if (auto p = self.lock()) p->cancel();
    });
    path_->addEventListener(KeyboardEvent::KEY_DOWN, [self](Event& e) {
        auto p = self.lock();
        auto* k = dynamic_cast<KeyboardEvent*>(&e);
        if (!p || !k) return;
        if (k->keyCode == Keyboard::ENTER) p->save();
        else if (k->keyCode == Keyboard::ESCAPE) p->cancel();
    });
}

void SaveDialogPanel::save() {
    std::string text = path_ ? path_->text() : std::string();
    // An empty field gives the same answer as Cancel. Other text is passed on as typed, with no
    // check of the path or of an existing file.
    close(text.empty() ? std::nullopt : std::optional<std::filesystem::path>(text));
}

void SaveDialogPanel::cancel() { close(std::nullopt); }

void SaveDialogPanel::close(std::optional<std::filesystem::path> chosen) {
    // Removing the panel from its parent may drop the last other reference; this one keeps it
    // alive until the answer has run.
    auto keep = shared_from_this();
    if (auto* p = parent()) p->removeChild(this);
    // The call-back is moved out and the member cleared before the call, so a second close finds
    // nothing and the answer is given once. By then the panel is off its parent, so the call-back
    // can open another dialog.
    if (auto a = std::move(answer_)) {
        answer_ = nullptr;
        a(std::move(chosen));
    }
}

} // namespace rt
