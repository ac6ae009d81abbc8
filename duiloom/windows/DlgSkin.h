// CDlgSkin: the small popup a dialog opens under its skin button to let the user pick the
// window background: a page of pictures and a page of colours (each a select box), two page
// buttons and a button that asks for a picture file of the user's own. The chooser applies
// nothing itself: it reports each choice to the dialog that opened it with the dialog's skin
// message (WM_USER+1), and the dialog applies, stores and broadcasts it.
#pragma once

#include <afxwin.h>

#include "DlgPopup.h"

class CDlgBase;

class CDlgSkin : public CDlgPopup {
public:
    // How far the marker under the page buttons moves when the page changes.
    static constexpr int kMarkerShift = 40;

    CDlgSkin();
    ~CDlgSkin() override;

    // A chooser from the XML file, opened and shown at the screen rectangle with the dialog as
    // parent window and WM_USER+1 as its close message. It deletes itself with its window;
    // the answer is only for looking at it, null when the XML gave no chooser or no window.
    static CDlgSkin* Open(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile);

    // ---- CDlgPopup ----------------------------------------------------------------------------
    void InitPopup(CRect rcClient) override;  // nothing of its own
    void DrawWindowEx(CDC& dc, CRect rcClient) override;  // nothing of its own
    // The page buttons switch pages; a choice of a select box goes to the dialog at once
    // (sent, so the record is read before it returns); the customise button's press is posted,
    // so the file picker opens after the event. Answers 0.
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL IsImagePageShown() const { return m_bImage; }

private:
    static CRect WithinOpener(CDlgBase* pDialog, CRect rcScreen, int nWidth);
    void ShowPage(BOOL bImage);

    BOOL m_bImage = TRUE;  // the picture page is in front, else the colour page
};
