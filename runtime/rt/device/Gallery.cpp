/*
 * Turns each gallery call into one journal line, and makes a journal of its own when given none.
 */
#include "rt/device/Gallery.h"

#include "rt/device/DeviceJournal.h"

namespace rt {

Gallery::Gallery(std::shared_ptr<DeviceJournal> journal)
    : journal_(journal ? std::move(journal) : std::make_shared<DeviceJournal>()) {}

void Gallery::call(const std::string& action, const std::string& path) { journal_->add("gallery " + action + " " + path); }

} // namespace rt
