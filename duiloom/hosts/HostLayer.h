// The content-host layer joining a framework object: the text-services library the rich edit
// host loads stays loaded while the framework lives and is freed at its shutdown.
#pragma once

class DuiSystem;

namespace DuiLoom {

void RegisterHostLayer(DuiSystem& system);

}  // namespace DuiLoom
