#include "ItemControlLayer.h"

#include "DuiGridCtrl.h"
#include "DuiMyGridCtrl.h"
#include "DuiMyTreeCtrl.h"
#include "DuiSystem.h"
#include "DuiTreeCtrl.h"

namespace DuiLoom {

// Each record takes its place in the framework's built-in table by its tag.
void RegisterItemControlLayer(DuiSystem& system)
{
    system.AddBuiltinControlFactory(NewControlFactory<CDuiGridCtrl>());  // "gridctrl"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiMyGridCtrl>());  // "mygridctrl"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiMyTreeCtrl>());  // "mytreectrl"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiTreeCtrl>());  // "treectrl"
}

}  // namespace DuiLoom
