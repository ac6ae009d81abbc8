// CFileDialog: the system's file-open and file-save dialogs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "mfc/Dialog.h"

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter pairs are separated by '|' and end with "||",
    // e.g. "Pictures(*.bmp;*.png)|*.bmp;*.png||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // IDOK when the user chose a file, else IDCANCEL.
    INT_PTR DoModal() override;

    CString GetPathName() const;   // full path of the chosen file
    CString GetFileName() const;   // its name with the extension
    CString GetFileExt() const;    // its extension, without the dot
    CString GetFileTitle() const;  // its name without the extension

    // Filled by the constructor; a program may still change it before DoModal
    // (lpstrFile and nMaxFile to use a buffer of its own).
    OPENFILENAMEW m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    wchar_t m_szFileName[MAX_PATH];
    wchar_t m_szFileTitle[MAX_PATH];
    std::vector<wchar_t> m_filter;  // '|' turned into the NULs the system expects
};
