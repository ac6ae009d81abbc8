// CDownManager: the program's download manager. Its constructor registers the download-event
// callback with the function library; until the download engine joins the program, Init
// finds no engine and answers 0, so the program runs without downloads.
#pragma once

#include <afxwin.h>

#include "VexanorFun.h"

class CDownManager {
public:
    CDownManager();
    ~CDownManager();
    CDownManager(const CDownManager&) = delete;
    CDownManager& operator=(const CDownManager&) = delete;

    int Init();  // 1 with an engine; 0 without one
    void Uninit();
    void SetSavePath(const char* oemFolder);  // the folder in the OEM code page
    BOOL HasEngine() const { return m_bEngine; }
    const CStringA& GetSavePath() const { return m_strSavePath; }
    int GetUninitCount() const { return m_nUninits; }

    static int __stdcall DownloadEventCallback(const DownloadEvent* event);

private:
    BOOL m_bEngine = FALSE;
    CStringA m_strSavePath;
    int m_nUninits = 0;
};

// The program's one download manager, a static object built after the application object.
extern CDownManager theDownManager;
