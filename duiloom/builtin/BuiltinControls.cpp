#include "BuiltinControls.h"

#include "ControlLayer.h"
#include "DuiSystem.h"
#include "HostLayer.h"
#include "ItemControlLayer.h"
#include "WindowLayer.h"

namespace DuiLoom {

void RegisterBuiltinControls()
{
    // Lowest layer first: a layer may rely on what the ones below it installed.
    DuiSystem::InstallLayer(&RegisterWindowLayer);
    DuiSystem::InstallLayer(&RegisterControlLayer);
    DuiSystem::InstallLayer(&RegisterItemControlLayer);
    DuiSystem::InstallLayer(&RegisterHostLayer);
}

}  // namespace DuiLoom
