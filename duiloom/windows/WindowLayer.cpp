/*
 * Gives the passed system its menu item and window factories, keeping no state here.
 */
#include "WindowLayer.h"

#include <memory>

#include "DuiSystem.h"
#include "DuiWindowFactory.h"
#include "MenuItem.h"

namespace DuiLoom {

void RegisterWindowLayer(DuiSystem& system)
{
    system.AddBuiltinControlFactory(NewControlFactory<CMenuItem>());  // "menuitem"
    // Handed over as a temporary unique_ptr; no pointer stays here.
    system.InstallWindowFactory(std::make_unique<CDuiWindowFactory>());
}

}  // namespace DuiLoom
