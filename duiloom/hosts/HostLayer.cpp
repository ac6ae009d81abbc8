#include "HostLayer.h"

#include "DuiSystem.h"
#include "RichEditLibrary.h"

namespace DuiLoom {

void RegisterHostLayer(DuiSystem& system) { system.AddShutdownHook(&FreeRichEditLibrary); }

}  // namespace DuiLoom
