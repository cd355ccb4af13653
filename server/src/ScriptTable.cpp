/*
 * Supplies what a script handler reads from its request and appends scripts to the table; an
 * append may move the stored entries, so pointers to them are taken afterwards.
 */
#include "server/src/ScriptTable.h"

#include <httplib.h>

namespace svs {

std::string ScriptContext::resourceRoot() const { return "http://" + host + "/stylvane/"; }

const std::string& ScriptContext::body() const { return payload; }

std::string ScriptContext::remoteAddr() const { return request.remote_addr; }

void ScriptTable::add(std::string folderPath, std::string name, ReplyForm form, unsigned methods,
                      ScriptHandler handler) {
    scripts_.push_back({std::move(folderPath), std::move(name), form, methods, std::move(handler)});
}

} // namespace svs
