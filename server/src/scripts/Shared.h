#pragma once
// Helpers shared by several script groups.

#include "server/src/Records.h"

#include <cstdint>
#include <optional>

namespace svs {

class Tx;

// Today's free offer item, if the catalogue has any.
std::optional<ItemRow> freeOfferItem(const Tx& tx, std::int64_t now);

// The items given away free: cheap, level 0, unrestricted.
bool isFreeGiftItem(const ItemRow& item);

} // namespace svs
