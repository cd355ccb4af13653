#include "ScriptTable.h"
namespace svs {
void addBoutiqueScripts(ScriptTable&) {}
}
