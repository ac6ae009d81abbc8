/*
 * Plugs the content hosts into a framework object: one built-in factory record per host element,
 * then a shutdown hook for the library the rich edit host loads.
 */
#include "HostLayer.h"

#include "DuiActiveX.h"
#include "DuiFlashCtrl.h"
#include "DuiMediaPlayer.h"
#include "DuiRichEdit.h"
#include "DuiSystem.h"
#include "DuiWebBrowserCtrl.h"
#include "RichEditLibrary.h"

namespace DuiLoom {

void RegisterHostLayer(DuiSystem& system)
{
    system.AddBuiltinControlFactory(NewControlFactory<CDuiRichEdit>());  // "richedit"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiActiveX>());  // "activex"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiWebBrowserCtrl>());  // "webbrowser"
    system.AddBuiltinControlFactory(NewControlFactory<CDuiFlashCtrl>());  // "flash", when the player is installed
    system.AddBuiltinControlFactory(NewControlFactory<CDuiMediaPlayer>());  // "mediaplayer"
    // Harmless when no library was recorded: FreeRichEditLibrary then has nothing to free.
    system.AddShutdownHook(&FreeRichEditLibrary);
}

}  // namespace DuiLoom
