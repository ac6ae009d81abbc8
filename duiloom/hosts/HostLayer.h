// The content-host layer joining a framework object: the factory records of the rich edit and
// the ActiveX elements ("richedit", "activex", "webbrowser", "flash", "mediaplayer"), and the
// text-services library the rich edit host loads, which stays loaded while the framework lives
// and is freed at its shutdown. The web view's "wkeview" record is the application's.
#pragma once

class DuiSystem;

namespace DuiLoom {

void RegisterHostLayer(DuiSystem& system);

}  // namespace DuiLoom
