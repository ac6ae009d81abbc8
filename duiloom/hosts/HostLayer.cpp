#include "HostLayer.h"

#include "DuiActiveX.h"
#include "DuiRichEdit.h"
#include "DuiSystem.h"
#include "RichEditLibrary.h"

namespace DuiLoom {

void RegisterHostLayer(DuiSystem& system)
{
    system.AddBuiltinControlFactory(NewControlFactory<CDuiRichEdit>());  // "richedit"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiActiveX>());  // "activex"
    system.AddShutdownHook(&FreeRichEditLibrary);
}

}  // namespace DuiLoom
