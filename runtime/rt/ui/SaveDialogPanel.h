#pragma once
// The window's own "Save As" dialog: a panel over the whole stage with the
// title, an editable path and Save / Cancel buttons. presenterFor(stage)
// gives the presenter that rt::SaveDialog calls.
#include "rt/display/Sprite.h"
#include "rt/fs/SaveDialog.h"

#include <memory>
#include <string>

namespace rt {

class Stage;
class TextField;

class SaveDialogPanel : public Sprite {
public:
    struct Key {};
    SaveDialogPanel(Key) {}
    std::string className() const override { return "SaveDialogPanel"; }

    // Shows a panel on `stage`; `answer` gets the path typed (Save, or Enter)
    // or nothing (Cancel, or Escape). The panel takes itself away.
    static std::shared_ptr<SaveDialogPanel> show(Stage& stage, const std::string& title,
                                                 const std::filesystem::path& suggested, SaveDialog::Answer answer);
    static SaveDialog::Presenter presenterFor(const std::shared_ptr<Stage>& stage);

    TextField& pathField() { return *path_; }
    void save();
    void cancel();

private:
    void build(Stage& stage, const std::string& title, const std::filesystem::path& suggested);
    void close(std::optional<std::filesystem::path> chosen);
    std::shared_ptr<TextField> path_;
    SaveDialog::Answer answer_;
};

} // namespace rt
