// What the application tests share: the laid-out program folder of the build, and the main
// window built from the product skin with its real handler, driven in this process.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerMain.h"
#include "DuiSystem.h"
#include "ShellCalls.h"
#include "TestSupport.h"
#include "VexanorFunTest.h"
#include "WkeViewFactory.h"

namespace AppTest {

inline CString WindowsPath(const char* unixPath)
{
    CString path = L"Z:";
    for (const char* p = unixPath; *p; ++p) path += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

// The build's program folder: Vexanor.exe, its DLLs, Vexanor.ui, Version.ini, webpage\.
inline CString ProgramFolder() { return WindowsPath(VX_APP_BIN) + L"\\"; }

// The real skin package of the build, the web view factory, and "dlg_main" with its handler
// as the program binds them; the window is made modeless so the test drives it.
class MainWindow {
public:
    explicit MainWindow(const wchar_t* lpszContentRoot = L"http://127.0.0.1:9/")
    {
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", lpszContentRoot);
        ::SetCurrentDirectoryW(ProgramFolder());
        VxFunTest_Reset(0);
        VxFunTest_SetReadyBits(0);
        DuiSystem::SetRootPath(ProgramFolder());
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"Vexanor.ui", 11161, 102, L"");
        m_pSystem->AddControlFactory(NewWkeViewFactory());
        m_pDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
        if (m_pDlg == nullptr) return;
        m_pHandler = new CDuiHandlerMain;
        m_pHandler->SetDialog(m_pDlg);
        DuiSystem::BindDuiHandler(m_pDlg, m_pHandler, L"", FALSE);
        m_pDlg->Create(m_pDlg->GetIDTemplate(), nullptr);
        m_pDlg->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
    }
    ~MainWindow()
    {
        DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
        VxFunTest_SetReadyBits(-1);
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    CDlgBase* Dialog() const { return m_pDlg; }
    CDuiHandlerMain* Handler() const { return m_pHandler; }
    template <typename T>
    T* Control(const wchar_t* lpszName) const
    {
        return m_pDlg ? dynamic_cast<T*>(m_pDlg->GetControl(lpszName)) : nullptr;
    }
    void Tick() { m_pHandler->OnTimer(m_pHandler->GetTimerId(), L""); }

private:
    DuiSystem* m_pSystem = nullptr;
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerMain* m_pHandler = nullptr;
};

// The function library's catalogue replaced by the test's own for the test's life; the
// library reads it again on both sides.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(const std::string& utf8Xml)
    {
        wchar_t folder[MAX_PATH] = {};
        VxFunTest_GetDataFolder(folder, MAX_PATH);
        m_path = std::wstring(folder) + L"\\catalogue.xml";
        m_original = ReadAll(m_path);
        WriteAll(m_path, utf8Xml);
        VxFunTest_Reset(0);
    }
    ~ScopedCatalogue()
    {
        WriteAll(m_path, m_original);
        VxFunTest_Reset(0);
    }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;

private:
    static std::string ReadAll(const std::wstring& path)
    {
        std::string content;
        if (FILE* in = _wfopen(path.c_str(), L"rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) content.append(buffer, n);
            fclose(in);
        }
        return content;
    }
    static void WriteAll(const std::wstring& path, const std::string& content)
    {
        if (FILE* out = _wfopen(path.c_str(), L"wb")) {
            fwrite(content.data(), 1, content.size(), out);
            fclose(out);
        }
    }

    std::wstring m_path;
    std::string m_original;
};

// The shell's blocking calls answered by the test: what was shown and opened is recorded, the
// folder picker answers what the test set.
struct ShellRecord {
    std::vector<std::wstring> messages;  // "text|caption|type"
    std::vector<std::wstring> opened;
    std::vector<std::wstring> pickerStarts;  // BrowseInitialFolder when the picker opened
    BOOL pickerChoice = FALSE;
    std::wstring pickerPath;
    int messageAnswer = IDOK;  // the button the message box answers with
    std::function<void()> whenShown;  // what the user does while the box shows
};

class RecordingShell {
public:
    RecordingShell()
    {
        Record() = ShellRecord{};
        SetShellCalls(&kCalls);
    }
    ~RecordingShell() { SetShellCalls(nullptr); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    static ShellRecord& Record()
    {
        static ShellRecord record;
        return record;
    }

private:
    static int Message(CDlgBase*, const wchar_t* text, const wchar_t* caption, UINT type)
    {
        Record().messages.push_back(std::wstring(text) + L"|" + caption + L"|" + std::to_wstring(type));
        if (Record().whenShown) Record().whenShown();
        return Record().messageAnswer;
    }
    static BOOL Open(const wchar_t* folder)
    {
        Record().opened.push_back(folder);
        return TRUE;
    }
    static BOOL Pick(CDlgBase*, const wchar_t*, CString& chosen)
    {
        Record().pickerStarts.push_back(BrowseInitialFolder().GetBuffer());
        chosen = Record().pickerPath.c_str();
        return Record().pickerChoice;
    }
    static inline const ShellCalls kCalls{&Message, &Open, &Pick};
};

// Moves the mouse over a row of a laid-out grid, as the user does before pressing its button.
inline void HoverGridRow(CDuiGridCtrl* pGrid, int nRow)
{
    const CRect rc = pGrid->GetRect();
    const CPoint point(rc.left + 200, rc.top + pGrid->GetHeaderHeight() + nRow * pGrid->GetRowHeight() +
                                          pGrid->GetRowHeight() / 2 - pGrid->GetVirtualTop());
    pGrid->OnMouseMove(0, point);
}

}  // namespace AppTest
