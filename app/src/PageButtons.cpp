/*
 * Keeps a row of numbered page buttons, with a previous and a next button, in step with the length
 * of a list. The titles hold the state: SetButton writes a page number into one and PageOf reads
 * it back, so stepping to another block starts from what the buttons show. Every change of block
 * ends in MarkCurrent, which colours the buttons afresh.
 */
#include "PageButtons.h"

#include "ControlBaseFont.h"
#include "DuiButton.h"
#include "DuiHandler.h"
#include "SoftListRows.h"
#include "SoftRowActions.h"

namespace {

CString Number(int n)
{
    CString strText;
    strText.Format(L"%d", n);
    return strText;
}

}  // namespace

CPageButtons::CPageButtons(CDuiHandler& page, int nFirstButton, const wchar_t* lpszPrevious, const wchar_t* lpszNext)
    : m_pPage(&page), m_nFirstButton(nFirstButton), m_strPrevious(lpszPrevious), m_strNext(lpszNext)
{
}

CString CPageButtons::ButtonName(int nIndex) const { return Number(m_nFirstButton + nIndex); }

int CPageButtons::IndexOf(const CString& strName) const
{
    // The name is compared as well because _wtoi reads just the leading digits: with 100 as first
    // button, "103x" gives index 3 but is not the name "103".
    const int nIndex = _wtoi(strName) - m_nFirstButton;
    return nIndex >= 0 && nIndex < kButtons && strName == ButtonName(nIndex) ? nIndex : -1;
}

int CPageButtons::PageOf(const CString& strButton) const
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(m_pPage->GetControl(strButton));
    return pButton ? _wtoi(pButton->GetTitle()) : 0;
}

void CPageButtons::ShowFirstBlock(unsigned int uTotal)
{
    // An empty list has no page to show: no pager at all.
    const int nPages = uTotal == 0 ? 0 : CSoftListRows::PageCount(uTotal);
    ShowNamed(m_strPrevious, FALSE);
    for (int i = 0; i < kButtons; ++i) SetButton(i, i + 1, i < nPages);
    ShowNamed(m_strNext, nPages > kButtons);
    MarkCurrent();
}

void CPageButtons::ShowBlockOf(unsigned int uTotal, int nPage)
{
    // Integer division finds the block: with ten buttons, page 23 gives 22 / 10 * 10 + 1 = 21.
    const int nFirst = nPage > 1 ? (nPage - 1) / kButtons * kButtons + 1 : 1;
    if (nFirst == 1) {
        ShowFirstBlock(uTotal);
        return;
    }
    // Rows from this block's first page onwards, in 64 bits so the product can't overflow. A list
    // that has become shorter gives a negative rest, counted as 0.
    const long long nRest =
        static_cast<long long>(uTotal) - static_cast<long long>(CSoftListRows::kRowsPerPage) * (nFirst - 1);
    const int nPages = CSoftListRows::PageCount(nRest < 0 ? 0u : static_cast<unsigned int>(nRest));
    ShowNamed(m_strPrevious, TRUE);
    for (int i = 0; i < kButtons; ++i) {
        if (i < nPages)
            SetButton(i, nFirst + i, TRUE);
        else
            ShowNamed(ButtonName(i), FALSE);
    }
    ShowNamed(m_strNext, nPages > kButtons);
    MarkCurrent();
}

void CPageButtons::ShowNextBlock(long long nTotal)
{
    // The last button's title is the page where the old block ended.
    const int nLast = PageOf(ButtonName(kButtons - 1));
    const long long nRest = nTotal - static_cast<long long>(CSoftListRows::kRowsPerPage) * nLast;
    const int nPages = CSoftListRows::PageCount(nRest < 0 ? 0u : static_cast<unsigned int>(nRest));
    ShowNamed(m_strPrevious, TRUE);
    for (int i = 0; i < kButtons; ++i) {
        if (i < nPages)
            SetButton(i, nLast + 1 + i, TRUE);
        else
            ShowNamed(ButtonName(i), FALSE);
    }
    ShowNamed(m_strNext, nPages > kButtons);
    MarkCurrent();
}

BOOL CPageButtons::ShowPreviousBlock()
{
    const int nFirst = FirstPage();
    if (nFirst == 1) return FALSE;
    // Below the second block the first one comes back, which needs no "previous ten".
    ShowNamed(m_strPrevious, nFirst != kButtons + 1);
    for (int i = 0; i < kButtons; ++i) SetButton(i, nFirst - kButtons + i, TRUE);
    ShowNamed(m_strNext, TRUE);
    MarkCurrent();
    return TRUE;
}

void CPageButtons::SetCurrentPage(int nPage)
{
    m_nCurrent = nPage;
    MarkCurrent();
}

void CPageButtons::MarkCurrent()
{
    for (int i = 0; i < kButtons; ++i) {
        auto* pButton = dynamic_cast<CDuiButton*>(m_pPage->GetControl(ButtonName(i)));
        if (pButton == nullptr) continue;
        // The normal colour is taken once, before the first marking could overwrite it.
        if (!m_bNormalKnown[i]) {
            m_normal[i] = pButton->GetTextColor().GetValue();
            m_bNormalKnown[i] = true;
        }
        // A current page of 0 marks no button.
        const bool bCurrent = m_nCurrent > 0 && _wtoi(pButton->GetTitle()) == m_nCurrent;
        pButton->SetTextColor(Gdiplus::Color(bCurrent ? MarkedColor() : m_normal[i]));
    }
}

void CPageButtons::SetButton(int nIndex, int nPage, BOOL bShow) const
{
    auto* pButton = dynamic_cast<CControlBaseFont*>(m_pPage->GetControl(ButtonName(nIndex)));
    if (pButton == nullptr) return;
    pButton->SetTitle(Number(nPage));
    ShowControl(pButton, bShow);
}

void CPageButtons::ShowNamed(const CString& strName, BOOL bShow) const { ShowControl(m_pPage->GetControl(strName), bShow); }
