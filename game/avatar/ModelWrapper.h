#pragma once
// A still dressed model inside a container (the select-model popup shows
// three): a shop mannequin wearing the given items and styles, drawn into
// the container at opacity 0 and faded in once complete. It has no pet and
// takes no taps. The container keeps the wrapper alive; a container that
// is gone, or off the stage, when the art or the last item arrives gets
// nothing. A model without items is shown at once.
#include "game/boutique/BoutiqueModel.h"
#include "game/data/Item.h"
#include "game/data/Styles.h"

#include <memory>
#include <vector>

namespace rt {
class DisplayObjectContainer;
} // namespace rt

namespace game {

class ModelWrapper : public BoutiqueModelRequester, public std::enable_shared_from_this<ModelWrapper> {
public:
    static std::shared_ptr<ModelWrapper> create(const std::vector<ItemPtr>& items, const StylesPtr& styles,
                                                const std::shared_ptr<rt::DisplayObjectContainer>& container);

    void set_boutique_model(const std::shared_ptr<rt::MovieClip>& clip,
                            const std::shared_ptr<BoutiqueModelDataObject>& record,
                            const std::shared_ptr<BoutiqueModel>& model) override;
    const std::shared_ptr<BoutiqueModel>& model() const { return model_; }
    // What the model wears and its styles.
    const std::shared_ptr<BoutiqueModelDataObject>& record() const { return record_; }

private:
    // The container, while it exists and is on the stage.
    std::shared_ptr<rt::DisplayObjectContainer> shownContainer() const;
    void model_ready();

    std::weak_ptr<rt::DisplayObjectContainer> container_;
    std::shared_ptr<BoutiqueModel> model_;
    std::shared_ptr<BoutiqueModelDataObject> record_;
};

} // namespace game
