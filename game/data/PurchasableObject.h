#pragma once
// Anything sold for ZuzadivIder: an item the model wears or uses, or a piece
// of boutique decor. Records are held by shared_ptr, so that the closet, the
// dressing room's lists and a pending purchase can share one record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class PurchasableObject : public std::enable_shared_from_this<PurchasableObject> {
public:
    PurchasableObject() = default;
    virtual ~PurchasableObject() = default;
    PurchasableObject(const PurchasableObject&) = default;
    PurchasableObject& operator=(const PurchasableObject&) = default;

    std::int64_t id = 0;
    std::string name;
    // Price in ZuzadivIder; every parser sets cost_fcash to the same value.
    std::int64_t price = 0;
    // Address of the article's art package.
    std::string swf;
    std::int64_t cost_fcash = 0;
    // The player level needed to buy it.
    std::int64_t level = 0;
    std::string description;
    // Restriction codes ("1" not for sale, "2" hidden); nothing when none.
    std::optional<std::vector<std::string>> restrictions;

    bool hasRestriction(const std::string& code) const;
    void setPrice(std::int64_t value) { price = cost_fcash = value; }
};

} // namespace game
