// CDlgPopup: construction, the "popup" XML and its attributes, window creation and closing,
// the lifetime of the object, control lookups and the routing of control events.
#include "DlgPopup.h"

#include <algorithm>

#include "DlgBase.h"
#include "DuiDraw.h"
#include "DuiHandler.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"
#include "DuiWindowServices.h"
#include "DuiWorkArea.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"
#include "IDuiDialogWindow.h"

namespace {

// A control that carries this number or the name below closes the popup as soon as it reports
// anything to OnChildMessage.
constexpr UINT kCloseButtonID = 902;
const wchar_t kCloseButtonName[] = L"button.close";

// Restyling of WM_CREATE: no caption or border of the system's.
constexpr DWORD kPopupRemovedStyle = WS_BORDER | WS_DLGFRAME;
constexpr DWORD kPopupAddedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME;

struct BackModeName {
    LPCTSTR lpszName;
    int nMode;
};
// Values accepted by the "bkmode" attribute. They are compared exactly, including case.
const BackModeName kBackModes[] = {
    {L"image", DUI_POPUP_BACK_IMAGE},
    {L"frame", DUI_POPUP_BACK_FRAME},
    {L"mid", DUI_POPUP_BACK_MID},
};

}  // namespace

IMPLEMENT_DYNAMIC(CDlgPopup, CWnd)

BEGIN_MESSAGE_MAP(CDlgPopup, CDuiWindowBase<CWnd>)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

// ---- Construction and lifetime ----------------------------------------------------------------

CDlgPopup::CDlgPopup()
{
    m_nFrameSize = 4;
    m_bTopMost = TRUE;
}

CDlgPopup::~CDlgPopup()
{
    // The window goes first, while timers and controls still exist, because destroying it sends
    // messages back into this object.
    DestroyWindowBeforeDelete();
    KillAllTimers();
    DeleteControls();
}

void CDlgPopup::DestroyWindowBeforeDelete()
{
    // Tells PostNcDestroy that a delete is already running; without it, destroying the window from
    // the destructor would delete the object a second time.
    m_bDeleting = TRUE;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

LRESULT CDlgPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every window message is counted in and out, nested ones included, so that the object isn't
    // deleted under a handler still on the stack. After LeaveDispatch only the local result may be
    // used.
    EnterDispatch();
    const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
    LeaveDispatch();  // may delete this object
    return lResult;
}

void CDlgPopup::EnterDispatch() { ++m_nDispatchDepth; }

void CDlgPopup::LeaveDispatch()
{
    // Suppose a handler at depth 1 runs a message loop and the popup's window is destroyed inside
    // it at depth 2 or deeper. The inner returns leave the count above 0, and the delete happens
    // only when the outer handler brings it to 0.
    if (--m_nDispatchDepth == 0 && m_bDeletePending) delete this;
}

void CDlgPopup::PostNcDestroy()
{
    // Read before it is cleared, because the decision to delete below depends on whether OnCreate
    // had got as far as setting it.
    const BOOL bWindowWasMade = m_bCreated;
    m_bCreated = FALSE;
    m_bInit = FALSE;
    ForgetOpeners();
    // A window that never got through WM_CREATE leaves the object to the caller of Create.
    if (m_bDeleting || !bWindowWasMade) return;
    // A handler of this popup may have run a message loop (a message box opened from a menu
    // choice) in which the window went: the object stays until that handler has returned.
    if (IsDispatching()) {
        m_bDeletePending = TRUE;
        return;
    }
    delete this;
}

void CDlgPopup::ForgetOpeners()
{
    IDuiPopupWindow* pSelf = this;
    if (CControlBase* pOpener = AsControl(m_pParentObject)) {
        // The opener is told only while it still holds this very popup. One that has since opened
        // another must not have that one closed.
        if (pOpener->GetPopup() == pSelf) pOpener->ClosePopup();
    }
}

// ---- Attributes ---------------------------------------------------------------------------------

BOOL CDlgPopup::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag); }

HRESULT CDlgPopup::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The common window attributes have the first say. Only a name or value refused there reaches
    // the table, so an entry below can't override one the host accepts.
    const HRESULT hr = CDuiWindowHost::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDlgPopup> kAttributes[] = {
        {L"bkmode", &CDlgPopup::SetBackModeAttribute},
        {L"bkimg", &CDlgPopup::SetBkImgAttribute},
        {L"bkalpha", &CDlgPopup::SetBkAlphaAttribute},
        {L"translucent", &CDlgPopup::SetTranslucentAttribute},
        {L"autoclose", &CDlgPopup::SetAutoCloseAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDlgPopup::SetBackModeAttribute(const CString& strValue, BOOL)
{
    for (const BackModeName& mode : kBackModes) {
        if (strValue == mode.lpszName) {
            // Only the mode is stored here; its effect on the size comes when OnCreate calls
            // SetBackMode.
            m_nBackMode = mode.nMode;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CDlgPopup::SetBkImgAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    // The resolved name is either an image file or a resource number in text form. A failed load
    // is reported as E_FAIL and leaves the earlier picture in place.
    const BOOL bLoaded = IsImageFileValue(strImage) ? SetBackgroundImageFile(strImage)
                                                  : SetBackgroundImage(static_cast<UINT>(DuiStrToInt(strImage)));
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CDlgPopup::SetBkAlphaAttribute(const CString& strValue, BOOL)
{
    m_bBackAlpha = DuiStrToInt(strValue) != 0;
    return S_OK;
}

HRESULT CDlgPopup::SetTranslucentAttribute(const CString& strValue, BOOL)
{
    // Out-of-range values are pulled to the nearest end: 300 becomes 255 and -5 becomes 0.
    m_nTranslucent = std::clamp(DuiStrToInt(strValue), 0, 255);
    return S_OK;
}

HRESULT CDlgPopup::SetAutoCloseAttribute(const CString& strValue, BOOL)
{
    m_bAutoClose = DuiStrToInt(strValue) != 0;
    return S_OK;
}

// ---- XML ----------------------------------------------------------------------------------------

BOOL CDlgPopup::LoadXmlFile(const CString& strFileName)
{
    DuiXmlDocument xmlDoc;
    if (!DuiSystem::HasInstance() || !DuiSystem::GetInstance()->LoadXmlFile(xmlDoc, strFileName)) return FALSE;
    // Kept only once the file has loaded. HoldToDialogSize names it in its log entry.
    m_strXmlFile = strFileName;
    return LoadPopupDocument(xmlDoc);
}

BOOL CDlgPopup::LoadXmlContent(const CString& strXmlContent)
{
    m_strXmlContent = strXmlContent;
    DuiXmlDocument xmlDoc;
    xmlDoc.SetSourceName(L"(popup XML text)");
    const pugi::xml_parse_result result = xmlDoc.LoadText(strXmlContent, DUIXML_PARSE_FILE);
    if (!result) {
        DuiSystem::LogXmlParseFailure(L"(popup XML text)", result);
        return FALSE;
    }
    return LoadPopupDocument(xmlDoc);
}

BOOL CDlgPopup::LoadPopupDocument(const DuiXmlDocument& xmlDoc)
{
    const DuiXmlNode node = DuiSystem::GetRootElement(xmlDoc, kTag);
    // The budget object lives until the whole tree is loaded, so it spans the nested controls too;
    // InitUI stops adding children once it is spent.
    const CDuiLoadBudget budget(xmlDoc.GetSourceName());
    return node.IsValid() && LoadXmlNode(node, TRUE);
}

BOOL CDlgPopup::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    // The base load runs first because the XML may set the width and height used for the rectangle
    // below. Controls follow, and the handler's OnInit comes last, when it can find them.
    if (!CDuiObject::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    if (!bLoadSubControls) return TRUE;
    SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    InitUI(m_rc, node);
    if (CDuiHandler* pHandler = GetDuiHandler()) pHandler->OnInit();
    return TRUE;
}

void CDlgPopup::InitUI(CRect, DuiXmlNode node)
{
    m_bInit = TRUE;
    const CDuiXmlNesting nesting(node, this);
    // A nesting that is refused leaves the popup without child controls, but loading still counts
    // as successful.
    if (!nesting.IsAllowed()) return;
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid() && !CDuiLoadBudget::IsSpent();
         child = child.GetNextSibling()) {
        if (child.GetName()[0] == L'\0') continue;  // text between the elements
        CControlBase* pControl = CreateControl(child.GetName());
        if (pControl == nullptr) continue;  // a tag no factory knows is skipped
        if (!pControl->LoadXmlNode(child, TRUE)) {
            // The control isn't in any list yet, so nobody else would free it. Once added, it is
            // left to DeleteControls in the destructor.
            delete pControl;
            continue;
        }
        AddControl(pControl);
    }
}

// ---- Creation -----------------------------------------------------------------------------------

BOOL CDlgPopup::Create(HWND hOwner, CRect rc, UINT uMessageID)
{
    // Only the first call creates a window. Later calls move the existing one to the new corner
    // and keep its size, whatever the rectangle's extent.
    if (m_hWnd == nullptr) return CreatePopupWindow(hOwner, rc, uMessageID);
    m_uMessageID = uMessageID;
    m_nX = rc.left;
    m_nY = rc.top;
    SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CDlgPopup::CreatePopupWindow(HWND hOwner, CRect rc, UINT uMessageID)
{
    // Being static, the window class is registered once and shared by all popups. CS_DBLCLKS is
    // what makes the system deliver double clicks.
    static const LPCTSTR s_lpszClass =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    // These members must be set before CreateEx, because OnCreate runs inside that call and
    // SetBackMode positions the window from m_nX and m_nY.
    m_uMessageID = uMessageID;
    m_nX = rc.left;
    m_nY = rc.top;
    // A size from the XML wins over the caller's rectangle, but only when both are given.
    if (m_nWidth == 0 || m_nHeight == 0) {
        // With 200 x 0 from the XML and a rectangle of 120 x 80, the popup becomes 120 x 80; the
        // lone 200 is dropped.
        m_nWidth = rc.Width();
        m_nHeight = rc.Height();
    }
    // The size is limited before the rectangle is rebuilt from it, so the window is created at the
    // size it is allowed to have.
    HoldToDialogSize(m_nWidth, m_nHeight);
    rc.right = m_nX + m_nWidth;
    rc.bottom = m_nY + m_nHeight;
    const DWORD dwExStyle = WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0);
    return CreateEx(dwExStyle, s_lpszClass, L"", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(), hOwner, nullptr);
}

BOOL CDlgPopup::Create(HWND hOwner, CRect rc, UINT uMessageID, const CString& strPicture, int nBackMode, int nFrameSize)
{
    m_nBackMode = nBackMode;
    m_nFrameSize = nFrameSize;
    // The picture is loaded before the window exists, so that OnCreate can size the popup from it
    // in image mode. A failed load doesn't stop the creation.
    SetBackgroundImageFile(strPicture);
    m_nWidth = m_nHeight = 0;  // the rectangle gives the size
    return Create(hOwner, rc, uMessageID);
}

BOOL CDlgPopup::Create(HWND hOwner, CRect rc, UINT uMessageID, UINT nPictureID, int nBackMode, int nFrameSize)
{
    m_nBackMode = nBackMode;
    m_nFrameSize = nFrameSize;
    SetBackgroundImage(nPictureID);
    m_nWidth = m_nHeight = 0;
    return Create(hOwner, rc, uMessageID);
}

BOOL CDlgPopup::Create(HWND hOwner, int x, int y, UINT uMessageID, const CString& strPicture, int nFrameSize,
                       int nSize, int nBackMode)
{
    // The popup is a square of nSize with its corner at (x, y). Back mode and frame size swap
    // places in the forwarded call.
    return Create(hOwner, CRect(x, y, x + nSize, y + nSize), uMessageID, strPicture, nBackMode, nFrameSize);
}

BOOL CDlgPopup::Create(HWND hOwner, int x, int y, UINT uMessageID, UINT nPictureID, int nFrameSize, int nSize,
                       int nBackMode)
{
    return Create(hOwner, CRect(x, y, x + nSize, y + nSize), uMessageID, nPictureID, nBackMode, nFrameSize);
}

int CDlgPopup::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 makes CreateEx fail. m_bCreated is still FALSE then, so PostNcDestroy doesn't
    // delete the object and the caller keeps it.
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    ApplyCreatedStyle();
    // Passing the current mode looks redundant, but now that a window exists this call gives it
    // the picture's size. It has to precede GetClientRect so that InitPopup receives the final
    // client area.
    SetBackMode(m_nBackMode);
    // From here on the object deletes itself when its window goes.
    m_bCreated = TRUE;
    CRect rcClient;
    GetClientRect(&rcClient);
    InitPopup(rcClient);
    StartAnimationTicks();
    m_bInit = TRUE;
    return 0;
}

void CDlgPopup::ApplyCreatedStyle()
{
    ModifyStyle(kPopupRemovedStyle, kPopupAddedStyle);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

void CDlgPopup::InitPopup(CRect) {}

void CDlgPopup::OnDestroy()
{
    CWnd::OnDestroy();
    // The window handle is still valid during WM_DESTROY, so timers tied to it can be stopped
    // here.
    KillAllTimers();
    ForgetAnimationTicks();
}

// ---- Closing ------------------------------------------------------------------------------------

BOOL CDlgPopup::CloseWindow()
{
    m_bInit = FALSE;
    // Posting lets the handler that asked for the close finish before the window goes. Without a
    // window the result is FALSE.
    return m_hWnd != nullptr ? PostMessage(WM_CLOSE) : FALSE;
}

BOOL CDlgPopup::RequestClose()
{
    CloseWindow();
    // The request counts as accepted even when there is no window to close.
    return TRUE;
}

void CDlgPopup::OnClose()
{
    m_bInit = FALSE;
    // Synchronously, so that the owner has forgotten the popup before its window goes.
    if (m_uMessageID != 0) SendMessageToParentWnd(m_uMessageID, 1, 0);
    // The owner's handler may already have destroyed the window during the send, hence the second
    // look at the handle.
    if (m_hWnd != nullptr) Default();  // destroys the window
}

// ---- Reports ------------------------------------------------------------------------------------

HWND CDlgPopup::GetOwnerHWnd() const { return m_hWnd != nullptr ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr; }

BOOL CDlgPopup::SendMessageToParentWnd(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The message goes to the window's owner and this call waits for it to be handled;
    // PostMessageToParentWnd takes the same route without waiting.
    const HWND hOwner = GetOwnerHWnd();
    if (hOwner == nullptr) return FALSE;
    ::SendMessageW(hOwner, uMsg, wParam, lParam);
    return TRUE;
}

BOOL CDlgPopup::PostMessageToParentWnd(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const HWND hOwner = GetOwnerHWnd();
    return hOwner != nullptr && ::PostMessageW(hOwner, uMsg, wParam, lParam);
}

void CDlgPopup::SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Unlike the two methods above, this one reports to the object that opened the popup, with the
    // popup's own ID as the sender. A dialog or another popup passes the event on to its controls;
    // a control receives it directly.
    if (m_pParentObject == nullptr) return;
    if (m_pParentObject->IsClass(IDuiDialogWindow::kTag)) {
        if (auto* pWindow = dynamic_cast<IDuiDialogWindow*>(m_pParentObject))
            pWindow->GetDlgBase()->OnControlMessage(GetID(), uMsg, wParam, lParam);
    } else if (m_pParentObject->IsClass(kTag)) {
        if (auto* pPopup = dynamic_cast<CDlgPopup*>(m_pParentObject)) pPopup->OnControlMessage(GetID(), uMsg, wParam, lParam);
    } else if (CControlBase* pControl = AsControl(m_pParentObject)) {
        pControl->OnMessage(GetID(), uMsg, wParam, lParam);
    }
}

// ---- Control events -----------------------------------------------------------------------------

LRESULT CDlgPopup::OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CControlBase* pControl = GetControlById(uID);
    if (pControl == nullptr) return 0;
    // The close button closes the popup on whatever it reports.
    if (pControl->MatchesIdOrName(kCloseButtonID, kCloseButtonName)) {
        // The event ends here and isn't passed on to OnControlMessage.
        CloseWindow();
        return 0;
    }
    OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDlgPopup::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // By index: a handler may change the list while the event is on its way.
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* pControl = m_vecControl[i];
        if (pControl->GetID() == uID) pControl->OnMessage(uID, uMsg, wParam, lParam);
    }
    return 0;
}

void CDlgPopup::OnTimer(UINT uTimerID)
{
    // Zero is refused separately because m_uTimerAnimation may be 0 too, and the two would then
    // match.
    if (uTimerID == 0 || uTimerID != m_uTimerAnimation) return;
    // The tick is counted like a window message, so a popup that closes during it is deleted only
    // after TickAnimation has returned.
    EnterDispatch();
    TickAnimation(uTimerID);
    LeaveDispatch();  // may delete this object
}

// ---- Controls -----------------------------------------------------------------------------------

void CDlgPopup::AddControl(CControlBase* pControl) { InsertControl(pControl, -1); }

void CDlgPopup::InsertControl(CControlBase* pControl, int nIndex)
{
    if (pControl == nullptr) return;
    // nIndex counts within the list chosen here, not across both. With three entries, 1 puts the
    // control second, while -1 or 3 appends it.
    std::vector<CControlBase*>& vecList = pControl->IsBackdrop() ? m_vecArea : m_vecControl;
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= vecList.size()) {
        vecList.push_back(pControl);
    } else {
        vecList.insert(vecList.begin() + nIndex, pControl);
    }
}

// ---- Background ---------------------------------------------------------------------------------

void CDlgPopup::SetBackMode(int nBackMode)
{
    // The picture decides the size of a popup in "image" mode. The window stays hidden here:
    // its opener shows it once it is in place.
    if (m_nBackMode == DUI_POPUP_BACK_IMAGE && m_pImage && m_hWnd != nullptr) {
        m_nWidth = m_sizeBKImage.cx;
        m_nHeight = m_sizeBKImage.cy;
        // A picture larger than the screen allows is held to the limit, so the window can end up
        // smaller than m_sizeBKImage.
        HoldToDialogSize(m_nWidth, m_nHeight);
        SetWindowPos(nullptr, m_nX, m_nY, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    }
    m_nBackMode = nBackMode;
    InvalidateChanged(nullptr);
}

// A shown popup lies within the work area, whoever moves or sizes it: an opener's placement,
// a menu's rows laid out again, a picture that sets the size. While hidden it goes where it is
// asked: openers place it from where it was asked for (a sub-menu past the screen's right edge
// opens left of its parent), and the rule applies once it shows.
void CDlgPopup::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDuiWindowBase<CWnd>::OnWindowPosChanging(lpwndpos);
    // Covers both a window being shown by this very call and a visible one that isn't being hidden
    // by it.
    const BOOL bShown = (lpwndpos->flags & SWP_SHOWWINDOW) || (IsWindowVisible() && !(lpwndpos->flags & SWP_HIDEWINDOW));
    if (!bShown) return;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The rectangle the window is about to have is put together from its present one and the parts
    // that change. A window at (100, 100) sized to 200 x 300 with SWP_NOMOVE gives (100, 100, 300,
    // 400).
    if (!(lpwndpos->flags & SWP_NOMOVE)) rcWindow.MoveToXY(lpwndpos->x, lpwndpos->y);
    if (!(lpwndpos->flags & SWP_NOSIZE)) rcWindow = CRect(rcWindow.TopLeft(), CSize(lpwndpos->cx, lpwndpos->cy));
    const CPoint ptPlaced = DuiPlaceInWorkArea(rcWindow);
    if (ptPlaced == rcWindow.TopLeft()) return;
    lpwndpos->x = ptPlaced.x;
    lpwndpos->y = ptPlaced.y;
    // A pure resize arrives with SWP_NOMOVE, and the system would ignore the corrected corner if
    // the flag stayed.
    lpwndpos->flags &= ~SWP_NOMOVE;
}

void CDlgPopup::HoldToDialogSize(int& nWidth, int& nHeight)
{
    // DuiHoldWindowSize changes the two references, so the sizes asked for are saved for the log.
    const int nAskedWidth = nWidth;
    const int nAskedHeight = nHeight;
    // The hold is evaluated first and applies on every call; m_bSizeHeld only limits the log to
    // one entry per popup.
    if (!DuiHoldWindowSize(nWidth, nHeight) || m_bSizeHeld) return;
    m_bSizeHeld = TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                        L"Load xml file %s failed, the popup's size %d x %d is held to %d x %d, the screen's work area",
                        m_strXmlFile.IsEmpty() ? L"(popup)" : m_strXmlFile.GetString(), nAskedWidth, nAskedHeight, nWidth,
                        nHeight);
}

void CDlgPopup::SetFrameSize(int nFrameSize)
{
    m_nFrameSize = nFrameSize;
    InvalidateChanged(nullptr);
}

BOOL CDlgPopup::SetBackgroundImageFile(const CString& strFileName)
{
    return AcceptBackgroundImage(LoadSkinImageFile(strFileName, FALSE));
}

BOOL CDlgPopup::SetBackgroundImage(UINT nResourceID)
{
    return AcceptBackgroundImage(LoadSkinImageResource(nResourceID, L"PNG", m_bImageUseECM));
}

BOOL CDlgPopup::AcceptBackgroundImage(DuiImagePtr pNewImage)
{
    // A failed load keeps the background the popup had.
    if (pNewImage == nullptr) return FALSE;
    // The size is read before the move below, which leaves pNewImage empty. The window isn't
    // resized here; that is left to SetBackMode.
    m_sizeBKImage = CSize(static_cast<int>(pNewImage->GetWidth()), static_cast<int>(pNewImage->GetHeight()));
    m_pImage = std::move(pNewImage);
    // Before OnCreate has run there is nothing on screen to repaint.
    if (m_bCreated) InvalidateChanged(nullptr);
    return TRUE;
}
