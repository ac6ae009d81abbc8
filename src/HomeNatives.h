// The home page's script natives: the page's script reads software states and has the
// program download, install or open software through these three functions, which the main
// window handler binds into the web view library's script engine at start-up.
#pragma once

#include "wke.h"

namespace HomeNatives {

JsValue WKE_CALL CheckSoftStat(JsExecState es);    // 6 arguments: the software's state
JsValue WKE_CALL DownLoadSoft(JsExecState es);     // 9 arguments: starts its download
JsValue WKE_CALL ChangeSoftState(JsExecState es);  // 7 arguments: opens or installs it

// Binds the three natives by the names the page calls.
void Bind();

}  // namespace HomeNatives
