/*
 * Shows the system's open and save dialogs through comdlg32.dll, loaded on first use. The
 * constructor prepares m_ofn with pointers to the object's own buffers, DoModal passes it to the
 * system, and the getters cut their parts from the path written back there.
 */
#include "mfc/FileDialog.h"

#include "vx/LateLibrary.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

using FileNameDialog = BOOL(WINAPI*)(LPOPENFILENAMEW);

// The common dialogs and the printing libraries they pull in load when a dialog is first shown.
vx::LateLibrary& CommonDialogs()
{
    static vx::LateLibrary s_library(L"comdlg32.dll");
    return s_library;
}

// Without the library the dialog is not shown and nothing is chosen.
BOOL ShowFileNameDialog(const char* pszEntry, LPOPENFILENAMEW pOfn)
{
    const FileNameDialog pfnShow = CommonDialogs().Entry<FileNameDialog>(pszEntry);
    return pfnShow != nullptr && pfnShow(pOfn);
}

}  // namespace

// The base gets a typed 0 because a plain one would fit both its constructors. m_ofn points into
// this object, so it must stay in place, and lpszDefExt is kept as a pointer that must stay valid
// until DoModal returns.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(static_cast<UINT>(0), pParentWnd), m_ofn(), m_bOpenFileDialog(bOpenFileDialog), m_szFileName(),
      m_szFileTitle()
{
    if (lpszFileName != nullptr)
        lstrcpynW(m_szFileName, lpszFileName, MAX_PATH);
    if (lpszFilter != nullptr) {
        // The system wants null-separated strings with an empty one at the end: "Text|*.txt"
        // becomes Text, null, *.txt, null, null. A filter that already ends in bars just gets
        // spare nulls.
        for (const wchar_t* p = lpszFilter; *p; ++p)
            m_filter.push_back(*p == L'|' ? L'\0' : *p);
        m_filter.push_back(L'\0');
        m_filter.push_back(L'\0');
    }
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
    // The index counts from 1; 0 goes with having no filter list.
    m_ofn.nFilterIndex = m_filter.empty() ? 0 : 1;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = GetSafeOwner_(m_pParentWnd->GetSafeHwnd(), nullptr);
    BOOL chosen = ShowFileNameDialog(m_bOpenFileDialog ? "GetOpenFileNameW" : "GetSaveFileNameW", &m_ofn);
    // IDCANCEL also covers a dialog that could not be shown.
    m_nModalResult = chosen ? IDOK : IDCANCEL;
    return m_nModalResult;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : L"");
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind(L'\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // The extension comes without its dot, and is empty if the name has none.
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot >= 0 ? name.Left(dot) : name;
}
