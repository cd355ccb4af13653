#include "ScriptTable.h"
namespace svs {
void addLookScripts(ScriptTable&) {}
}
