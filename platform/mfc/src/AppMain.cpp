// The program entry of an application built on CWinApp.
#include "mfc/WinApp.h"

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    // Run ends with ExitInstance itself; a refused start goes there directly.
    return pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
}
