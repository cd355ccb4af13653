#include "ScriptTable.h"
namespace svs {
void addMessageScripts(ScriptTable&) {}
}
