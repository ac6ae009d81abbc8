// DuiSystem: the dialog list, dialogs built from XML, the message box and the notification box.
#include "DuiSystem.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "ButtonFace.h"
#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiEvent.h"
#include "DuiPathElision.h"
#include "DuiPathText.h"
#include "IDuiDialogWindow.h"

namespace {

constexpr wchar_t kMessageBoxXml[] = L"dlg_msgbox";
constexpr wchar_t kDialogText[] = L"(dialog XML text)";
constexpr int kMsgBoxButtonSetCount = 10;  // "msgbox.type.0" to "msgbox.type.9"

CString DecimalText(int nValue)
{
    CString strValue;
    strValue.Format(L"%d", nValue);
    return strValue;
}

CString ButtonSetName(LPCTSTR lpszFormat, int nIndex)
{
    CString strName;
    strName.Format(lpszFormat, nIndex);
    return strName;
}

// What a dialog template names: the XML text itself, or the file the dialog loads.
struct DialogSource {
    CString strXmlFile;
    CString strXmlContent;
    BOOL IsEmpty() const { return strXmlFile.IsEmpty() && strXmlContent.IsEmpty(); }
};

DialogSource SortTemplate(const DuiSystem& system, LPCTSTR lpszXmlTemplate)
{
    DialogSource source;
    const CString strTemplate = lpszXmlTemplate != nullptr ? lpszXmlTemplate : L"";
    if (DuiPathText::StartsWith(strTemplate, L"<?xml")) {
        source.strXmlContent = strTemplate;
    } else if (strTemplate.Find(L".xml") >= 0) {
        source.strXmlFile = strTemplate.Find(L':') >= 0 ? strTemplate : L"xml:" + strTemplate;
    } else if (!strTemplate.IsEmpty()) {
        source.strXmlFile = system.GetXmlFile(strTemplate);
    }
    return source;
}

// FALSE when the template names XML that is there but does not parse, or whose root is no
// "dlg" element (each logged with the file): such a dialog is never made. A missing file is
// left to the dialog, which then makes no window.
BOOL DialogXmlParses(DuiSystem& system, const DialogSource& source)
{
    DuiXmlDocument xmlDoc;
    if (!source.strXmlFile.IsEmpty()) {
        BOOL bFound = FALSE;
        if (system.LoadXmlFile(xmlDoc, source.strXmlFile, &bFound))
            return DuiSystem::GetRootElement(xmlDoc, IDuiDialogWindow::kTag).IsValid();
        if (bFound) return FALSE;
    }
    if (source.strXmlContent.IsEmpty()) return TRUE;
    xmlDoc.SetSourceName(kDialogText);
    const pugi::xml_parse_result result = xmlDoc.LoadText(source.strXmlContent, DUIXML_PARSE_FILE);
    if (!result) DuiSystem::LogXmlParseFailure(kDialogText, result);
    return result && DuiSystem::GetRootElement(xmlDoc, IDuiDialogWindow::kTag).IsValid();
}

// The template id of a new dialog; the first one found becomes the process-wide default when
// none was set.
UINT ResolveTemplateId(IDuiWindowFactory& windows, CDuiObject* pParent, UINT nIDTemplate, UINT& nProcessDefault)
{
    if (nIDTemplate == 0 && pParent != nullptr) nIDTemplate = windows.GetDialogTemplate(pParent);
    if (nIDTemplate == 0) nIDTemplate = nProcessDefault;
    if (nProcessDefault == 0) nProcessDefault = nIDTemplate;
    return nIDTemplate;
}

// The skin's box text as its XML describes it: the font, and a place whose right and bottom
// edges hold to the box's (negative "pos" values), so that a larger box gives the text room.
struct BoxTextPlace {
    int nBoxWidth = 0, nBoxHeight = 0;
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;  // margins to the box's edges
    CString strFace;
    int nFontSize = 12;
    int nFontStyle = 0;
};

BOOL ReadBoxTextPlace(DuiSystem& system, BoxTextPlace& place)
{
    DuiXmlDocument xmlDoc;
    if (!system.LoadXmlFile(xmlDoc, system.GetXmlFile(kMessageBoxXml))) return FALSE;
    const pugi::xml_node dlg = xmlDoc.GetDocumentElement().GetTreeRoot().child(IDuiDialogWindow::kTag);
    const pugi::xml_node text = dlg.find_node([](pugi::xml_node node) {
        return wcscmp(node.attribute(L"name").value(), L"msgbox.text") == 0;
    });
    int nRight = 0, nBottom = 0;
    if (!text || swscanf(text.attribute(L"pos").value(), L"%d,%d,%d,%d", &place.nLeft, &place.nTop, &nRight,
                         &nBottom) != 4 ||
        nRight >= 0 || nBottom >= 0)
        return FALSE;  // a fixed place: a larger box would not show more of the text
    place.nRight = -nRight;
    place.nBottom = -nBottom;
    place.nBoxWidth = dlg.attribute(L"width").as_int();
    place.nBoxHeight = dlg.attribute(L"height").as_int();
    DuiFontInfo font;
    if (system.GetFont(text.attribute(L"font").value(), font)) {
        place.strFace = font.strFont;
        place.nFontSize = font.nFontSize;
        place.nFontStyle = font.nFontStyle;
    }
    if (const pugi::xml_attribute size = text.attribute(L"fontwidth")) place.nFontSize = size.as_int();
    return place.nBoxWidth > 0 && place.nBoxHeight > 0;
}

// The box's size and text: as the skin draws it when the text fits, else wider, up to half the
// work area (a box over a dialog, not over the screen), and then taller, up to the work area,
// with the text wrapped; a line with a path too long for that width gives up the path's middle
// folders, so the words after the path stay readable. Measured with the text's own font as the
// text control measures it (the glyphs' and the layout's height), plus a line to spare.
struct BoxLayout {
    CSize size;  // (0, 0): the skin's own size
    CString strText;
};

BoxLayout MessageBoxLayoutFor(DuiSystem& system, LPCTSTR lpszText)
{
    BoxLayout layout{CSize(0, 0), lpszText != nullptr ? lpszText : L""};
    BoxTextPlace place;
    if (layout.strText.IsEmpty() || !ReadBoxTextPlace(system, place)) return layout;
    CRect rcWork;
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0)) rcWork.SetRect(0, 0, 1024, 768);
    const std::unique_ptr<Gdiplus::Font> font =
        DuiButtonFace::CreateTitleFont(place.strFace, place.nFontSize, place.nFontStyle);
    Gdiplus::StringFormat format;
    const int nMargins = place.nLeft + place.nRight;
    const int nWidest = std::max(place.nBoxWidth, rcWork.Width() / 2 - 2);
    // A line's width as DrawString lays it out, wider than its ink: the text wraps by that.
    Gdiplus::Bitmap bitmap(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat lineFormat;
    lineFormat.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const auto width = [&](const CString& strLine) {
        Gdiplus::RectF rcBounds;
        graphics.MeasureString(strLine, strLine.GetLength(), font.get(), Gdiplus::PointF(0, 0), &lineFormat,
                               &rcBounds);
        return static_cast<int>(std::ceil(rcBounds.Width)) + 2;
    };
    layout.strText = DuiElidePathsInText(layout.strText, nWidest - nMargins, width);
    const int nTextWidth = std::clamp(width(layout.strText), place.nBoxWidth - nMargins, nWidest - nMargins);
    const int nLine = GetTextBounds(*font, &format, L"Ag").cy;
    const int nTextHeight =
        std::max(static_cast<int>(GetTextBoundsInWidth(*font, &format, nTextWidth, layout.strText).cy),
                 GetTextLayoutHeight(*font, format, nTextWidth, layout.strText)) +
        nLine;
    const int nHeight = std::clamp(place.nTop + nTextHeight + place.nBottom, place.nBoxHeight,
                                   std::max(place.nBoxHeight, rcWork.Height()));
    layout.size = CSize(nTextWidth + nMargins, nHeight);
    return layout;
}

}  // namespace

// ---- The dialog list -----------------------------------------------------------------------------

void DuiSystem::AddDuiDialog(CDlgBase* pDlg)
{
    if (pDlg == nullptr) return;
    std::lock_guard<std::mutex> lock(m_dialogListLock);
    m_vecDuiDlg.push_back(pDlg);
}

void DuiSystem::RemoveDuiDialog(CDlgBase* pDlg)
{
    if (pDlg == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(m_dialogListLock);
        auto it = std::find(m_vecDuiDlg.begin(), m_vecDuiDlg.end(), pDlg);
        if (it != m_vecDuiDlg.end()) m_vecDuiDlg.erase(it);
    }
    if (m_pNotifyMsgBox == pDlg) m_pNotifyMsgBox = nullptr;
    if (IsRunningModal(pDlg)) {
        // Its modal loop is still on the stack: end the loop; the run deletes the dialog.
        const HWND hWnd = Windows().GetDialogWindow(pDlg);
        if (::IsWindow(hWnd)) ::PostMessageW(hWnd, WM_DUI_END_DIALOG, IDCANCEL, 0);
        return;
    }
    Windows().DeleteDialog(pDlg);
}

CDlgBase* DuiSystem::FindDuiDialog(const CString& strName) const
{
    for (CDlgBase* pDlg : m_vecDuiDlg) {
        if (pDlg != nullptr && Windows().GetDialogName(pDlg) == strName) return pDlg;
    }
    return nullptr;
}

CDlgBase* DuiSystem::GetDuiDialogAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetDuiDialogCount()) return nullptr;
    return m_vecDuiDlg[nIndex];
}

void DuiSystem::ReleaseDialogs()
{
    m_pNotifyMsgBox = nullptr;
    std::vector<CDlgBase*> vecDialogs;
    {
        std::lock_guard<std::mutex> lock(m_dialogListLock);
        vecDialogs.swap(m_vecDuiDlg);
    }
    for (CDlgBase* pDlg : vecDialogs) Windows().DeleteDialog(pDlg);
}

HWND DuiSystem::GetMainWindowHandle() const
{
    std::lock_guard<std::mutex> lock(m_dialogListLock);
    return (!m_vecDuiDlg.empty() && m_vecDuiDlg.front() != nullptr) ? Windows().GetDialogWindow(m_vecDuiDlg.front())
                                                                          : nullptr;
}

BOOL DuiSystem::IsRunningModal(const CDlgBase* pDlg) const
{
    return std::find(m_vecModalDialogs.begin(), m_vecModalDialogs.end(), pDlg) != m_vecModalDialogs.end();
}

INT_PTR DuiSystem::RunModalDialog(CDlgBase* pDlg)
{
    m_vecModalDialogs.push_back(pDlg);
    const INT_PTR nResult = Windows().RunModal(pDlg);
    m_vecModalDialogs.erase(std::find(m_vecModalDialogs.begin(), m_vecModalDialogs.end(), pDlg));
    RemoveDuiDialog(pDlg);
    return nResult;
}

// ---- Dialogs from XML ----------------------------------------------------------------------------

CDlgBase* DuiSystem::CreateDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                         BOOL bModal, UINT nIDTemplate, BOOL bAddToList)
{
    return MakeDialogFromXml(lpszXmlTemplate, pParent, strName, bModal, nIDTemplate, bAddToList, TRUE);
}

CDlgBase* DuiSystem::MakeDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                       BOOL bModal, UINT nIDTemplate, BOOL bAddToList, BOOL bShow)
{
    DuiSystem* pSystem = Live();
    if (pSystem == nullptr) return nullptr;
    const DialogSource source = SortTemplate(*pSystem, lpszXmlTemplate);
    if (source.IsEmpty()) return nullptr;
    if (!DialogXmlParses(*pSystem, source)) {
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::CreateDialogFromXml %s failed, the dialog XML does not parse or is no dialog",
                 lpszXmlTemplate);
        return nullptr;
    }
    IDuiWindowFactory& windows = pSystem->Windows();
    const UINT nID = ResolveTemplateId(windows, pParent, nIDTemplate, s_nIDTemplate);

    CDlgBase* pDlg = windows.NewDialog(nID, pParent, source.strXmlFile, source.strXmlContent, strName);
    if (pDlg == nullptr) return nullptr;
    if (bAddToList) pSystem->AddDuiDialog(pDlg);
    if (!bModal && !windows.CreateModeless(pDlg, nID, bShow)) {
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::CreateDialogFromXml %s failed, no window from template %u",
                 lpszXmlTemplate, nID);
        pSystem->RemoveDuiDialog(pDlg);  // also deletes one that was not listed
        return nullptr;
    }
    return pDlg;
}

INT_PTR DuiSystem::OpenDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                     BOOL bModal)
{
    // A "dlg:" action's file is a name the skin gave, read only when the control is clicked.
    const CString strTemplate = lpszXmlTemplate != nullptr ? lpszXmlTemplate : L"";
    if (!DuiPathText::StartsWith(strTemplate, L"<?xml") && !AcceptSkinName(strTemplate)) return 0;
    CDlgBase* pDlg = CreateDialogFromXml(lpszXmlTemplate, pParent, strName, bModal, 0, TRUE);
    if (pDlg == nullptr) return 0;
    if (!bModal) {
        Live()->Windows().ShowDialog(pDlg, SW_SHOW);
        return 0;
    }
    return Live()->RunModalDialog(pDlg);
}

int DuiSystem::ResolveDialogTemplate(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, UINT nIDTemplate)
{
    DuiSystem* pSystem = Live();
    if (pSystem == nullptr || SortTemplate(*pSystem, lpszXmlTemplate).IsEmpty()) return 0;
    ResolveTemplateId(pSystem->Windows(), pParent, nIDTemplate, s_nIDTemplate);
    return 0;
}

// ---- Message box -------------------------------------------------------------------------------

CString DuiSystem::GetMessageIconName(UINT uType)
{
    switch (uType & MB_ICONMASK) {
    case MB_ICONINFORMATION:
        return L"skin:IDB_ICON_INFO";
    case MB_ICONQUESTION:
        return L"skin:IDB_ICON_QUESTION";
    case MB_ICONWARNING:
        return L"skin:IDB_ICON_WARN";
    case MB_ICONERROR:
        return L"skin:IDB_ICON_ERROR";
    default:
        return L"skin:IDB_ICON_CHECK";
    }
}

INT_PTR DuiSystem::ShowMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uType, int nWidth,
                                  int nHeight)
{
    CDlgBase* pDlg = CreateDialogFromXml(kMessageBoxXml, pParent, L"", TRUE, 0, TRUE);
    if (pDlg == nullptr) return 0;
    IDuiWindowFactory& windows = Live()->Windows();
    // A box the caller sizes shows the text as it is; one that sizes itself may shorten paths.
    const BoxLayout layout = nWidth == 0 && nHeight == 0 ? MessageBoxLayoutFor(*Live(), lpszText)
                                                         : BoxLayout{CSize(nWidth, nHeight), lpszText};
    windows.AddControlValue(pDlg, L"msgbox.text", L"title", layout.strText);
    if (lpszCaption != nullptr) {
        windows.AddControlValue(pDlg, L"msgbox.title", L"title", lpszCaption);
        // The window's own name too: the task bar and a screen reader say what is drawn.
        windows.AddControlValue(pDlg, L"", L"title", lpszCaption);
    }
    const int nButtonSet = static_cast<int>(uType & MB_TYPEMASK);
    for (int i = 0; i < kMsgBoxButtonSetCount; ++i) {
        windows.AddControlValue(pDlg, ButtonSetName(L"msgbox.type.%d", i), L"visible",
                                i == nButtonSet ? L"1" : L"0");
    }
    windows.AddControlValue(pDlg, L"msgbox.icon", L"image", GetMessageIconName(uType));
    if (layout.size.cx != 0) windows.AddControlValue(pDlg, L"", L"width", DecimalText(layout.size.cx));
    if (layout.size.cy != 0) windows.AddControlValue(pDlg, L"", L"height", DecimalText(layout.size.cy));
    const INT_PTR nResult = Live()->RunModalDialog(pDlg);
    return nResult < 0 ? 0 : nResult;  // -1: the window could not be made
}

// ---- Notification box ----------------------------------------------------------------------------

void DuiSystem::CreateNotifyWindow(LPCTSTR lpszXmlTemplate, const CString& strName)
{
    RemoveNotifyWindow();
    // Made hidden: shown and hidden again at once, its unpainted window would flash up black.
    CDlgBase* pBox = MakeDialogFromXml(lpszXmlTemplate, nullptr, strName, FALSE, 0, TRUE, FALSE);
    if (pBox == nullptr) return;
    m_pNotifyMsgBox = pBox;
    Windows().ShowDialog(pBox, SW_HIDE);
}

void DuiSystem::RemoveNotifyWindow()
{
    CDlgBase* pBox = m_pNotifyMsgBox;
    m_pNotifyMsgBox = nullptr;
    RemoveDuiDialog(pBox);
}

void DuiSystem::SetNotifyControlTitle(const CString& strControlName, const CString& strText)
{
    if (m_pNotifyMsgBox == nullptr) return;
    CControlBase* pControl = Windows().FindDialogControl(m_pNotifyMsgBox, strControlName, TRUE);
    // Only controls that carry a title take one.
    if (auto* pFontControl = dynamic_cast<CControlBaseFont*>(pControl)) pFontControl->SetTitle(strText);
}

void DuiSystem::SetNotifyControlImage(const CString& strControlName, const CString& strImage)
{
    if (m_pNotifyMsgBox == nullptr) return;
    CControlBase* pControl = Windows().FindDialogControl(m_pNotifyMsgBox, strControlName, FALSE);
    if (auto* pFontControl = dynamic_cast<CControlBaseFont*>(pControl)) pFontControl->SetImageAttribute(strImage, TRUE);
}

void DuiSystem::SetNotifyControlVisible(const CString& strControlName, BOOL bVisible)
{
    if (m_pNotifyMsgBox == nullptr) return;
    CControlBase* pControl = Windows().FindDialogControl(m_pNotifyMsgBox, strControlName, TRUE);
    if (pControl != nullptr) pControl->SetVisible(bVisible);
}

void DuiSystem::ResizeNotifyWindow(int cx, int cy)
{
    if (m_pNotifyMsgBox != nullptr) Windows().ResizeNotifyBox(m_pNotifyMsgBox, cx, cy);
}

int DuiSystem::PlaceNotifyWindow(UINT uDelay)
{
    if (m_pNotifyMsgBox == nullptr || !::IsWindow(Windows().GetDialogWindow(m_pNotifyMsgBox))) return 0;
    return Windows().PlaceNotifyBox(m_pNotifyMsgBox, uDelay);
}

void DuiSystem::HideNotifyWindow()
{
    if (m_pNotifyMsgBox != nullptr && ::IsWindow(Windows().GetDialogWindow(m_pNotifyMsgBox)))
        Windows().ShowDialog(m_pNotifyMsgBox, SW_HIDE);
}
