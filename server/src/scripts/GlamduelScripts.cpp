#include "ScriptTable.h"
namespace svs {
void addGlamduelScripts(ScriptTable&) {}
}
