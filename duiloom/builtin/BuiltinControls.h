// Every layer of the framework, above them all: the application calls this once at start,
// before or after making the framework object, so that every framework object it makes has the
// built-in controls, dialogs, popups and content hosts. The layers are static libraries, so
// their registration is called here by name rather than left to static initialisers, which the
// linker would drop.
#pragma once

namespace DuiLoom {

void RegisterBuiltinControls();

}  // namespace DuiLoom
