/*
 * Builds a mannequin in two asynchronous steps. create() stores the record and asks a
 * BoutiqueModel for its art; set_boutique_model() receives the clip, hides the container and
 * requests each item; model_ready() then fades the container in. Both callbacks look the container
 * up afresh, as it may have left the stage meanwhile.
 */
#include "game/avatar/ModelWrapper.h"

#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "game/util/Util.h"

namespace game {

std::shared_ptr<ModelWrapper> ModelWrapper::create(const std::vector<ItemPtr>& items, const StylesPtr& styles,
                                                   const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    auto wrapper = std::make_shared<ModelWrapper>();
    wrapper->container_ = container;
    // The container owns the wrapper through this property, while the wrapper holds only a weak
    // pointer back, so the two form no cycle.
    if (container) container->props().set("model_wrapper", std::shared_ptr<ModelWrapper>(wrapper));
    auto record = std::make_shared<BoutiqueModelDataObject>();
    for (const auto& item : items)
        if (item) record->items.push_back(item);
    record->style = styles ? styles : std::make_shared<Styles>();
    wrapper->record_ = record;
    wrapper->model_ = std::make_shared<BoutiqueModel>();
    wrapper->model_->init();
    wrapper->model_->get_boutique_model_for(wrapper, record);
    return wrapper;
}

std::shared_ptr<rt::DisplayObjectContainer> ModelWrapper::shownContainer() const {
    auto c = container_.lock();
    return c && c->onStage() ? c : nullptr;
}

void ModelWrapper::set_boutique_model(const std::shared_ptr<rt::MovieClip>& clip,
                                      const std::shared_ptr<BoutiqueModelDataObject>& record,
                                      const std::shared_ptr<BoutiqueModel>& model) {
    auto container = shownContainer();
    if (!container || !clip || !record || !model) return;
    container->setAlpha(0);
    container->addChild(clip);
    model->set_styles(record->style);
    int total = int(record->items.size());
    if (total == 0) {
        // No item load would ever complete it: shown as it is.
        container->setAlpha(1);
        model->show_undressed();
        return;
    }
    // The wrapper owns the model and the model holds this listener, so a strong capture would keep
    // both alive. The listener is added before the first item is requested, so an early
    // MODEL_READY is not missed.
    std::weak_ptr<ModelWrapper> self = weak_from_this();
    model->addEventListener(BoutiqueModel::MODEL_READY, rt::ListenerId::keyed(this, "ready"), [self](rt::Event&) {
        if (auto s = self.lock()) s->model_ready();
    });
    for (const auto& item : record->items)
        if (item) model->display_item(item->category, item->swf, total);
}

void ModelWrapper::model_ready() {
    auto container = shownContainer();
    if (!container) return;
    // Removed so that a later MODEL_READY does not start the fade again.
    model_->removeEventListener(BoutiqueModel::MODEL_READY, rt::ListenerId::keyed(this, "ready"));
    Util::fadeIn(container);
}

} // namespace game
