// The single application object, as registered by its constructor.
#pragma once

class CWinApp;

void AfxSetApp(CWinApp* pApp);
