// IDuiScrollBar: what a window that hosts a scroll bar made by the factory ("scrollv",
// "scrollh") needs of it beyond a control: its position and range. The scroll bars of the
// control layer implement it.
#pragma once

#include <afxwin.h>

class IDuiScrollBar {
public:
    virtual BOOL SetScrollPos(int nPos) = 0;  // not clamped, silent
    virtual BOOL SetScrollRange(int nMaxRange) = 0;  // silent
    virtual int GetScrollPos() const = 0;
    virtual int GetScrollMaxRange() const = 0;

protected:
    ~IDuiScrollBar() = default;
};
