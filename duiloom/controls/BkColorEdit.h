// The native edits an edit control shows while it is typed in. Both answer the reflected
// WM_CTLCOLOR of their parent so that the typed text has the control's text colour, the colour
// the control draws it in when it is not typed in.
#pragma once

#include <afxwin.h>

#include <memory>

// CTextColorEdit: the edit of a control without a background colour: system background.
class CTextColorEdit : public CEdit {
public:
    COLORREF GetTextColor() const { return m_crText; }
    // Repaints the window when there is one.
    void SetTextColor(COLORREF crText);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    COLORREF m_crText = ::GetSysColor(COLOR_WINDOWTEXT);

    DECLARE_MESSAGE_MAP()
};

// CBkColorEdit: the edit of a control the skin gives a background colour, painted in it.
class CBkColorEdit : public CTextColorEdit {
public:
    explicit CBkColorEdit(COLORREF crBack);
    ~CBkColorEdit() override;

    COLORREF GetBkColor() const { return m_crBack; }
    // Replaces the brush and repaints the window when there is one.
    void SetBkColor(COLORREF crBack);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

private:
    COLORREF m_crBack;
    std::shared_ptr<CBrush> m_pBrush;  // solid, of m_crBack, shared with every edit of that colour

    DECLARE_MESSAGE_MAP()
};
