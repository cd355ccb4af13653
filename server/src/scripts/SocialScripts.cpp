#include "ScriptTable.h"
namespace svs {
void addSocialScripts(ScriptTable&) {}
}
