#include "DuiHandlerAboutUS.h"

#include "DlgBase.h"

void CDuiHandlerAboutUS::OnInit()
{
    if (GetControl(L"soft.version") == nullptr) return;
    // The program file's folder, whatever the current directory is.
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString strIni = path;
    strIni = strIni.Left(strIni.ReverseFind(L'\\')) + L"\\Version.ini";
    wchar_t version[100] = {};
    ::GetPrivateProfileStringW(L"ROOT", L"Version", L"1.0.0.1", version, 100, strIni);
    CString strTitle;
    strTitle.Format(L"当前版本：V%s", version);
    SetTitle(L"soft.version", strTitle);
}
