// CPageButtons: the paging bar under a list of software shown twenty to a page (the library
// and search pages): ten buttons named by consecutive numbers, whose titles are the pages they
// load, and "previous ten" and "next ten", which move the block of page numbers by ten.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

class CDuiHandler;

class CPageButtons {
public:
    static constexpr int kButtons = 10;

    // nFirstButton: the number that names the first button; the others follow it.
    CPageButtons(CDuiHandler& page, int nFirstButton, const wchar_t* lpszPrevious, const wchar_t* lpszNext);

    // The button's name, nIndex 0 to 9.
    CString ButtonName(int nIndex) const;
    // The index of the button of that name; -1 when it names none.
    int IndexOf(const CString& strName) const;
    // The page a button shows; 0 when it is missing or shows no number.
    int PageOf(const CString& strButton) const;
    int FirstPage() const { return PageOf(ButtonName(0)); }

    // The pages 1 to 10 of a list of uTotal entries, "next ten" only when it has more; no
    // "previous ten".
    void ShowFirstBlock(unsigned int uTotal);
    // The block of ten that holds page nPage of a list of uTotal entries, with "previous ten"
    // when it is not the first and "next ten" when more pages follow it.
    void ShowBlockOf(unsigned int uTotal, int nPage);
    // The pages after the last shown one, as many as a list of nTotal entries has; "previous ten"
    // shown, "next ten" only when there are more still.
    void ShowNextBlock(long long nTotal);
    // The ten pages before the first shown one; FALSE (nothing changed) when that is page 1.
    BOOL ShowPreviousBlock();

    // The page the list shows: its button, whichever block shows it, is drawn in the marked
    // colour; 0 marks none.
    void SetCurrentPage(int nPage);
    int GetCurrentPage() const { return m_nCurrent; }
    static Gdiplus::ARGB MarkedColor() { return 0xFF1E78D7; }

private:
    void SetButton(int nIndex, int nPage, BOOL bShow) const;
    void ShowNamed(const CString& strName, BOOL bShow) const;
    void MarkCurrent();

    CDuiHandler* m_pPage;  // not owned: the page's handler, which owns this
    int m_nFirstButton;
    CString m_strPrevious;
    CString m_strNext;
    int m_nCurrent = 0;
    // The skin's own title colour of each button, taken before the first marking.
    Gdiplus::ARGB m_normal[kButtons] = {};
    bool m_bNormalKnown[kButtons] = {};
};
