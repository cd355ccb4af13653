#include "data/UserBoutiqueModel.h"

namespace game {

std::string UserBoutiqueModel::item_ids() const {
    std::string ids;
    for (const auto& item : items) {
        if (!item || item->id == 0) return "";
        if (!ids.empty()) ids += ',';
        ids += std::to_string(item->id);
    }
    return ids;
}

} // namespace game
