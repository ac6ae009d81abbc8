// The item-control layer joining a framework object: the factory records of its controls.
#pragma once

class DuiSystem;

namespace DuiLoom {

void RegisterItemControlLayer(DuiSystem& system);

}  // namespace DuiLoom
