// The window layer joining a framework object: its factory record (the menu item) and the
// window factory through which the framework makes and reaches its dialogs.
#pragma once

class DuiSystem;

namespace DuiLoom {

void RegisterWindowLayer(DuiSystem& system);

}  // namespace DuiLoom
