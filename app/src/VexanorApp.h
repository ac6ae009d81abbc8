// CVexanorApp: the application object. Everything from start to end happens inside
// InitInstance, which runs the main dialog's loop and shuts down; it always answers FALSE.
#pragma once

#include <afxwin.h>

class CVexanorApp : public CWinApp {
public:
    CVexanorApp() = default;

    BOOL InitInstance() override;
    // The process exit code: 0, or non-zero when the skin could not give a main window.
    int ExitInstance() override;

private:
    int m_nExitCode = 0;
};
