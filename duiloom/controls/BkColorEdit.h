// CBkColorEdit: the native edit an edit control shows when the skin gives it a background colour.
// It paints its background in that colour, answered through the reflected WM_CTLCOLOR of its
// parent; the text keeps the system's colour.
#pragma once

#include <afxwin.h>

class CBkColorEdit : public CEdit {
public:
    explicit CBkColorEdit(COLORREF crBack);
    ~CBkColorEdit() override;

    COLORREF GetBkColor() const { return m_crBack; }
    // Replaces the brush and repaints the window when there is one.
    void SetBkColor(COLORREF crBack);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

private:
    COLORREF m_crBack;
    CBrush m_brush;  // owned: solid, of m_crBack

    DECLARE_MESSAGE_MAP()
};
