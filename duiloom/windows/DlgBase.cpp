// CDlgBase: construction, the "dlg" XML and its attributes, window creation, deferred control
// values, control lookups and the routing of control events.
#include "DlgBase.h"

#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiEvent.h"
#include "DuiHandler.h"
#include "DuiInstanceMessage.h"
#include "DuiLoadBudget.h"
#include "DuiSharedGdiFont.h"
#include "DuiSkinImage.h"
#include "DuiSystem.h"
#include "DuiTaskManager.h"
#include "DuiWindowServices.h"
#include "DuiWorkArea.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"

namespace {

// The message map keeps its own copy of the registration, read when a message arrives.
const UINT kInstanceMessage = ::RegisterWindowMessageW(DUI_INSTANCE_MESSAGE_NAME);

// Restyling of WM_CREATE: no caption; a sizing border only with "resize".
constexpr DWORD kRemovedStyle = WS_CAPTION;
constexpr DWORD kAddedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                              WS_MAXIMIZEBOX | 0x8;
constexpr wchar_t kFramePicturePos[] = L"0,0,-0,-0";

// Returns the first match in list order, or nullptr; entries must not be null, since the matchers
// call methods on them.
template <typename Match>
CControlBase* FindInList(const std::vector<CControlBase*>& vecControls, Match match)
{
    for (CControlBase* pControl : vecControls) {
        if (match(pControl)) return pControl;
    }
    return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgBase, CDialog)

BEGIN_MESSAGE_MAP(CDlgBase, CDuiWindowBase<CDialog>)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_NCPAINT()
    ON_WM_SIZE()
    ON_WM_NCHITTEST()
    ON_WM_NCCALCSIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_DROPFILES()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_DUI_END_DIALOG, &CDlgBase::OnEndDialogMessage)
    ON_MESSAGE(WM_DUI_RUNTASK, &CDlgBase::OnRunTask)
    ON_MESSAGE(WM_DUI_SKIN, &CDlgBase::OnSkinMessage)
    ON_MESSAGE(WM_DUI_TRAY, &CDlgBase::OnTrayMessage)
    ON_REGISTERED_MESSAGE(kInstanceMessage, &CDlgBase::OnInstanceMessage)
    // A dialog ends only through WM_USER+5: Enter or Esc reaching the dialog manager as
    // IDOK / IDCANCEL must not end it behind the framework's back.
    ON_COMMAND(IDOK, &CDlgBase::OnCommandIgnored)
    ON_COMMAND(IDCANCEL, &CDlgBase::OnCommandIgnored)
END_MESSAGE_MAP()

CString CDlgBase::FrameworkSkin(const CString& strName)
{
    return DuiSystem::HasInstance() ? DuiSystem::GetInstance()->GetSkin(strName) : CString();
}

// ---- Construction and destruction -------------------------------------------------------------

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParentWnd)
    : CDuiWindowBase(nIDTemplate, pParentWnd), m_nIDTemplate(nIDTemplate), m_dwCreateThreadID(::GetCurrentThreadId())
{
    m_nFrameSize = 3;
    AddChromeLayer(&m_vecBaseControl, &m_vecBaseArea);
    LoadIconFromSkin();
}

CDlgBase::~CDlgBase()
{
    KillAllTimers();
    // The window goes first, while the object is still a whole dialog that can answer its
    // last messages; the controls then find no window to repaint.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    ClosePopup();
    DeleteControls();
}

void CDlgBase::LoadIconFromSkin()
{
    // A value with a dot is loaded as an icon file, one without as a resource number: "app.ico"
    // goes to LoadIconFile, "128" to LoadIconFromResource with 128.
    const CString strIcon = FrameworkSkin(L"IDB_TRAY_ICON");
    if (strIcon.IsEmpty()) return;
    HICON hIcon = nullptr;
    if (strIcon.Find(L'.') >= 0) {
        if (!DuiSystem::GetInstance()->LoadIconFile(strIcon, hIcon)) hIcon = nullptr;
    } else if (!LoadIconFromResource(static_cast<UINT>(DuiStrToInt(strIcon)), hIcon)) {
        hIcon = nullptr;
    }
    // A failed load passes nullptr, which leaves the dialog without an icon; a good handle belongs
    // to m_hIcon from here on.
    m_hIcon.reset(hIcon);
}

BOOL CDlgBase::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kTag); }

// Nothing is deleted when the window goes: the object outlives its window. The destructor depends
// on this, because it calls DestroyWindow itself and a delete here would run the destructor a
// second time.
void CDlgBase::PostNcDestroy() {}

// Values wait here until OnInitDialog applies them in the order they were added, so the later of
// two for the same attribute wins. An empty strName addresses the dialog itself (title, width,
// height); any other names a control.
void CDlgBase::AddControlValue(const CString& strName, const CString& strAttribute, const CString& strValue)
{
    m_vecControlValue.push_back(DlgControlValue{strName, strAttribute, strValue});
}

// Writes the same two fields that OnInitDialog opens the window with, so a queued "width" or
// "height" value replaces what is set here.
void CDlgBase::SetMinSize(int cx, int cy)
{
    m_nWidth = cx;
    m_nHeight = cy;
}

void CDlgBase::SetTrayMenu(const CString& strMenu, CDuiHandler* pHandler)
{
    m_strTrayMenuXml = strMenu;
    m_pTrayHandler = pHandler;
}

void CDlgBase::TestMainThread()
{
    if (::GetCurrentThreadId() != m_dwCreateThreadID)
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"TestMainThread failed");
}

// ---- Attributes -------------------------------------------------------------------------------

HRESULT CDlgBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The host class tries first and the table below sees just what it did not accept, so a name
    // known to both reaches the dialog's setter only if the host's fails.
    const HRESULT hr = CDuiWindowHost::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDlgBase> kAttributes[] = {
        {L"appwin", &CDlgBase::SetAppWinAttribute},
        {L"title", &CDlgBase::SetTitleAttribute},
        {L"resize", &CDlgBase::SetResizeAttribute},
        {L"frame", &CDlgBase::SetFrameAttribute},
        {L"bkimg", &CDlgBase::SetBkImgAttribute},
        {L"crbk", &CDlgBase::SetCrBkAttribute},
        {L"crtransparent", &CDlgBase::SetCrTransparentAttribute},
        {L"translucent", &CDlgBase::SetTranslucentAttribute},
        {L"img-shadow", &CDlgBase::SetShadowImageAttribute},
        {L"shadow-wlt", &CDlgBase::SetShadowWLTAttribute},
        {L"shadow-hlt", &CDlgBase::SetShadowHLTAttribute},
        {L"shadow-wrb", &CDlgBase::SetShadowWRBAttribute},
        {L"shadow-hrb", &CDlgBase::SetShadowHRBAttribute},
        {L"shadow-size", &CDlgBase::SetShadowSizeAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDlgBase::SetAppWinAttribute(const CString& strValue, BOOL)
{
    m_bAppWin = DuiStrToInt(strValue) != 0;
    return S_OK;
}

HRESULT CDlgBase::SetTitleAttribute(const CString& strValue, BOOL)
{
    m_strTitle = strValue;
    ParseDuiString(m_strTitle);
    return S_OK;
}

HRESULT CDlgBase::SetResizeAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_bResize = DuiStrToInt(strValue) != 0;
    // The dialog's XML is read from OnInitDialog, when the window exists already, so the style
    // must be corrected at once; SWP_FRAMECHANGED makes Windows work out the frame again.
    if (m_hWnd != nullptr) ApplyWindowStyle(SWP_FRAMECHANGED);
    return S_OK;
}

HRESULT CDlgBase::SetFrameAttribute(const CString& strValue, BOOL)
{
    m_strFramePicture = strValue;
    ParseDuiString(m_strFramePicture);
    return S_OK;
}

HRESULT CDlgBase::SetBkImgAttribute(const CString& strValue, BOOL)
{
    m_strBkImg = strValue;
    ParseDuiString(m_strBkImg);
    return S_OK;
}

HRESULT CDlgBase::SetCrBkAttribute(const CString& strValue, BOOL)
{
    m_crlBack = HexStringToColorRef(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetCrTransparentAttribute(const CString& strValue, BOOL)
{
    m_crlTransparent = HexStringToColorRef(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetTranslucentAttribute(const CString& strValue, BOOL)
{
    m_nTranslucent = DuiStrToInt(strValue);
    return S_OK;
}

// The old picture and its size stay in place until the new one has loaded, so each failure return
// leaves the shadow unchanged.
HRESULT CDlgBase::SetShadowImageAttribute(const CString& strValue, BOOL)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    DuiImagePtr pImage = LoadSkinImageValue(strImage, m_bImageUseECM);
    if (pImage == nullptr) return E_FAIL;
    // The size is read before the move, which leaves pImage empty.
    m_sizeShadowImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    m_pImageShadow = std::move(pImage);
    return S_OK;
}

HRESULT CDlgBase::SetShadowWLTAttribute(const CString& strValue, BOOL)
{
    m_nShadowWLT = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetShadowHLTAttribute(const CString& strValue, BOOL)
{
    m_nShadowHLT = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetShadowWRBAttribute(const CString& strValue, BOOL)
{
    m_nShadowWRB = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetShadowHRBAttribute(const CString& strValue, BOOL)
{
    m_nShadowHRB = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDlgBase::SetShadowSizeAttribute(const CString& strValue, BOOL)
{
    m_nShadowSize = DuiStrToInt(strValue);
    return S_OK;
}

// ---- Window creation ----------------------------------------------------------------------------

int CDlgBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    ApplyWindowStyle(0);
    // Not in the subclassing hook: the extended style given there does not survive creation.
    AcceptDroppedFiles();
    return CDialog::OnCreate(lpCreateStruct);
}

void CDlgBase::ApplyWindowStyle(UINT uFlags)
{
    // Caption off and the whole added mask on, then the sizing border off again for a fixed
    // dialog. A live window needs SWP_FRAMECHANGED in uFlags to show the change, because Windows
    // caches the frame.
    ModifyStyle(kRemovedStyle, kAddedStyle);
    if (!m_bResize) ModifyStyle(WS_THICKFRAME, 0);
    if (uFlags != 0) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | uFlags);
}

BOOL CDlgBase::LoadDialogXml(DuiXmlDocument& xmlDoc)
{
    // The file comes first; the XML text is the fallback, used also when the named file fails to
    // load or there is no framework instance.
    if (DuiSystem::HasInstance() && !m_strXmlFile.IsEmpty() && DuiSystem::GetInstance()->LoadXmlFile(xmlDoc, m_strXmlFile))
        return TRUE;
    if (m_strXmlContent.IsEmpty()) return FALSE;
    xmlDoc.SetSourceName(L"(dialog XML text)");
    const pugi::xml_parse_result result = xmlDoc.LoadText(m_strXmlContent, DUIXML_PARSE_FILE);
    if (!result) DuiSystem::LogXmlParseFailure(L"(dialog XML text)", result);
    return static_cast<bool>(result);
}

void CDlgBase::CreateDialogFont()
{
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    const CString strFace = DuiSystem::GetDefaultFont(L"");
    lstrcpynW(logFont.lfFaceName, strFace, LF_FACESIZE);
    CClientDC dc(this);
    // Ten points in pixels; the minus sign asks for character height rather than cell height. At
    // 96 dpi -960 / 72 gives -13, at 120 dpi -1200 / 72 gives -16, both cut toward zero.
    logFont.lfHeight = -10 * dc.GetDeviceCaps(LOGPIXELSY) / 72;
    logFont.lfWeight = 600;
    m_pFont = DuiShareGdiFont(logFont);
}

// Builds the window in a fixed order: XML, the dialog's own attributes, queued size and title,
// window size, the base and body layers, queued control values, background, shadow, then animation
// and the handler. Later steps use what earlier ones leave, so they cannot be swapped freely. A
// dialog for which no XML was named still opens, without the two layers.
BOOL CDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    // WM_SETICON does not take the handle over: m_hIcon must stay alive as long as the window
    // shows it.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon.get()));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon.get()));

    DuiXmlDocument xmlDoc;
    const BOOL bHaveXml = LoadDialogXml(xmlDoc);
    const DuiXmlNode nodeDlg = bHaveXml ? DuiSystem::GetRootElement(xmlDoc, kTag) : DuiXmlNode();
    if (!nodeDlg.IsValid() && (!m_strXmlFile.IsEmpty() || !m_strXmlContent.IsEmpty())) {
        // Named XML that is missing, broken or no dialog would give an empty window that
        // nothing can close: no window at all. Create and DoModal then answer failure.
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"CDlgBase::OnInitDialog %s failed, the dialog XML could not be loaded",
                            m_strXmlFile.IsEmpty() ? L"(XML text)" : m_strXmlFile.GetString());
        DestroyWindow();
        return FALSE;
    }
    {
        // One budget for the whole load: the dialog's elements, both layers and every file they include.
        const CDuiLoadBudget budget(xmlDoc.GetSourceName());
        if (nodeDlg.IsValid()) {
            LoadXmlNode(nodeDlg, TRUE);
            BoundDialogSize();
            m_rc = CRect(0, 0, m_nWidth, m_nHeight);
        }
        // Comes after the XML so that queued values override its title and size, and before the
        // calls below that use them.
        ApplySizeValues();
        SetWindowText(m_strTitle);
        CreateDialogFont();

        // Without a size of its own the window keeps its template size.
        UINT uFlags = SWP_NOMOVE | (m_bCreateHidden ? SWP_NOACTIVATE : SWP_SHOWWINDOW);
        // One missing dimension is enough: 400 x 0 keeps the template size for both.
        if (m_nWidth <= 0 || m_nHeight <= 0) uFlags |= SWP_NOSIZE;
        // Only the z-order, the size and the visibility change here; the position 0, 0 is ignored
        // under SWP_NOMOVE, and CenterWindow places the window later.
        SetWindowPos(m_bTopMost ? &wndTopMost : &wndTop, 0, 0, m_nWidth, m_nHeight, uFlags);

        CRect rcClient;
        GetClientRect(&rcClient);
        if (nodeDlg.IsValid()) {
            DuiXmlNode nodeBase = nodeDlg.GetChild(L"base");
            if (nodeBase.IsValid()) InitBaseUI(rcClient, nodeBase);
            // Called even without a "body" element, since the frame picture is made there too.
            InitUI(rcClient, nodeDlg.GetChild(L"body"));
            // Both layers must exist by now; a value whose control is not found is dropped without
            // a log line.
            ApplyControlValues();
        }
    }
    if (bHaveXml) {
        if (!m_bAppWin) ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
        LoadBackground();
        CenterWindow();
        if (!m_bCreateHidden) ShowWindow(SW_SHOW);
    }
    AttachShadow();

    StartAnimationTicks();
    // Set before the handler is told, so OnInit already finds the dialog marked as ready.
    m_bInit = TRUE;
    if (CDuiHandler* pHandler = GetDuiHandler()) pHandler->OnInit();
    return TRUE;
}

void CDlgBase::AttachShadow()
{
    if (m_pImageShadow != nullptr || m_nShadowSize > 0) CDuiWindowServices::Get()->AttachShadow(this);
}

// DuiHoldWindowSize changes the two fields in place and answers whether it had to, so the
// requested size is copied beforehand for the log line.
void CDlgBase::BoundDialogSize()
{
    const int nWidth = m_nWidth;
    const int nHeight = m_nHeight;
    if (!DuiHoldWindowSize(m_nWidth, m_nHeight)) return;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                        L"Load xml file %s failed, the dialog's size %d x %d is held to %d x %d, the screen's work area",
                        m_strXmlFile.IsEmpty() ? L"(XML text)" : m_strXmlFile.GetString(), nWidth, nHeight, m_nWidth,
                        m_nHeight);
}

// Handles just the values without a control name. Each width or height is bounded and copied to
// m_rc as it comes: 800 then 600 passes through 800 x the old height before reaching 800 x 600.
// The title is stored as given, without the ParseDuiString call that SetTitleAttribute makes.
void CDlgBase::ApplySizeValues()
{
    for (const DlgControlValue& value : m_vecControlValue) {
        if (!value.strName.IsEmpty()) continue;
        if (value.strAttribute == L"title") {
            m_strTitle = value.strValue;
            continue;
        }
        if (value.strAttribute == L"width") {
            m_nWidth = DuiStrToInt(value.strValue);
        } else if (value.strAttribute == L"height") {
            m_nHeight = DuiStrToInt(value.strValue);
        } else {
            continue;
        }
        BoundDialogSize();
        m_rc = CRect(0, 0, m_nWidth, m_nHeight);
    }
}

// Sets each queued value on its named control; attributes outside this list are ignored. "check"
// counts as on only for the exact text "true", so "1" or "TRUE" clears it.
void CDlgBase::ApplyControlValues()
{
    for (const DlgControlValue& value : m_vecControlValue) {
        if (value.strName.IsEmpty()) continue;
        CControlBase* pControl = GetControl(value.strName);
        // The base layer is asked second, so of two controls sharing a name the one GetControl
        // finds gets the value.
        if (pControl == nullptr) pControl = GetBaseControl(value.strName);
        if (pControl == nullptr) continue;
        auto* pFontControl = dynamic_cast<CControlBaseFont*>(pControl);
        const CString& strAttribute = value.strAttribute;
        if (strAttribute == L"visible") {
            pControl->SetVisible(DuiStrToInt(value.strValue));
        } else if (strAttribute == L"disable") {
            pControl->SetDisable(DuiStrToInt(value.strValue));
        } else if (strAttribute == L"title") {
            if (pFontControl != nullptr) pFontControl->SetTitle(value.strValue);
        } else if (strAttribute == L"image") {
            if (pFontControl != nullptr) pFontControl->SetImageAttribute(value.strValue, TRUE);
        } else if (strAttribute == L"check" && (pControl->IsClass(L"chkbtn") || pControl->IsClass(L"radiobtn"))) {
            // The check and radio buttons and the combo box live in a layer above the window;
            // their own attributes do what their setters do.
            pControl->SetAttribute(strAttribute, value.strValue == L"true" ? L"true" : L"false", FALSE);
        } else if (strAttribute == L"value" && pControl->IsClass(L"combobox")) {
            pControl->SetAttribute(strAttribute, value.strValue, FALSE);
        }
    }
}

// ---- Layers -------------------------------------------------------------------------------------

void CDlgBase::LoadLayer(DuiXmlNode node, std::vector<CControlBase*>& vecControls,
                         std::vector<CControlBase*>& vecAreas)
{
    // Counts one nesting level for as long as this object lives, so it must stay in scope through
    // the whole loop. A refused level leaves both lists as they were.
    const CDuiXmlNesting nesting(node, this);
    if (!nesting.IsAllowed()) return;
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName()[0] == L'\0') continue;  // text between the elements
        CControlBase* pControl = CreateControl(child.GetName());
        if (pControl == nullptr) continue;  // a tag no factory knows is skipped
        // The control enters a list only after it has loaded, so a search of the lists during its
        // own loading does not find it.
        pControl->LoadXmlNode(child, TRUE);
        (pControl->IsBackdrop() ? vecAreas : vecControls).push_back(pControl);
    }
}

void CDlgBase::InitBaseUI(CRect, DuiXmlNode node) { LoadLayer(node, m_vecBaseControl, m_vecBaseArea); }

// The frame picture joins the base areas behind those already loaded by InitBaseUI, so events with
// its id take the base route in OnChildMessage. It is made even when the body node is invalid.
void CDlgBase::InitUI(CRect rcClient, DuiXmlNode node)
{
    if (!m_strFramePicture.IsEmpty()) {
        if (CControlBase* pPicture = CreateControl(L"img")) {
            pPicture->SetRect(rcClient);
            ConfigureFramePicture(pPicture, m_strFramePicture, TRUE);
            m_vecBaseArea.push_back(pPicture);
        }
    }
    if (node.IsValid()) LoadLayer(node, m_vecControl, m_vecArea);
}

// m_nFrameWLT alone picks the mode. At 0 the picture gets "framesize" from m_nFrameSize (3 from
// the constructor unless changed) and mode "frame", whatever the other three corner values are;
// otherwise it gets the four corner sizes and mode "mid".
void CDlgBase::ConfigureFramePicture(CControlBase* pPicture, const CString& strImage, BOOL bLoading)
{
    CString strNumber;
    strNumber.Format(L"%u", DUI_ID_FRAME_PICTURE);
    pPicture->SetAttribute(L"id", strNumber, bLoading);
    if (auto* pFontControl = dynamic_cast<CControlBaseFont*>(pPicture))
        pFontControl->SetImageAttribute(strImage, bLoading);
    // The picture control lives in the layer above; its attributes do what its setters do.
    if (m_nFrameWLT != 0) {
        const std::pair<LPCTSTR, int> corners[] = {
            {L"width-lt", m_nFrameWLT}, {L"height-lt", m_nFrameHLT}, {L"width-rb", m_nFrameWRB}, {L"height-rb", m_nFrameHRB}};
        for (const auto& corner : corners) {
            strNumber.Format(L"%d", corner.second);
            pPicture->SetAttribute(corner.first, strNumber, bLoading);
        }
        pPicture->SetAttribute(L"mode", L"mid", bLoading);
    } else {
        strNumber.Format(L"%d", m_nFrameSize);
        pPicture->SetAttribute(L"framesize", strNumber, bLoading);
        pPicture->SetAttribute(L"mode", L"frame", bLoading);
    }
    pPicture->SetPosAttribute(kFramePicturePos, bLoading);
}

// ---- Lookups ------------------------------------------------------------------------------------

CControlBase* CDlgBase::GetBaseControl(const CString& strName) const
{
    // Searches the controls before the areas and compares names exactly. An empty strName would
    // match the first unnamed control, so callers should pass a real name.
    auto match = [&strName](const CControlBase* pControl) { return pControl->GetName() == strName; };
    if (CControlBase* pControl = FindInList(m_vecBaseControl, match)) return pControl;
    return FindInList(m_vecBaseArea, match);
}

CControlBase* CDlgBase::GetBaseControlById(UINT uControlID) const
{
    auto match = [uControlID](const CControlBase* pControl) { return pControl->GetID() == uControlID; };
    if (CControlBase* pControl = FindInList(m_vecBaseControl, match)) return pControl;
    return FindInList(m_vecBaseArea, match);
}

// ---- Control events -----------------------------------------------------------------------------

LRESULT CDlgBase::OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The base layer wins when both layers hold the id. Its result is returned, while a body
    // control's is dropped and 0 returned, as for an unknown id.
    if (CControlBase* pBase = GetBaseControlById(uID)) return RouteBaseEvent(pBase, uID, uMsg, wParam, lParam);
    if (GetControlById(uID) != nullptr) OnControlMessage(uID, uMsg, wParam, lParam);
    return 0;
}

// Tests the four window buttons by id or by name; a match ends the routing here, so the event does
// not go on to SendToControls. Events of other base controls do.
LRESULT CDlgBase::RouteBaseEvent(CControlBase* pControl, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (pControl->MatchesIdOrName(DUI_ID_BUTTON_MIN, L"button.min")) return OnButtonMin(uMsg, wParam, lParam);
    if (pControl->MatchesIdOrName(DUI_ID_BUTTON_MAX, L"button.max")) return OnButtonMax(uMsg, wParam, lParam);
    if (pControl->MatchesIdOrName(DUI_ID_BUTTON_CLOSE, L"button.close")) {
        // A hiding close button hides on whatever it reports, so already on its press.
        if (pControl->GetAction() == L"hide-window") {
            // Hiding ends the matter: OnButtonClose does not run, so the window survives and can
            // be shown again.
            ShowWindow(SW_HIDE);
            return 0;
        }
        return OnButtonClose(uMsg, wParam, lParam);
    }
    if (pControl->MatchesIdOrName(DUI_ID_BUTTON_SKIN, L"button.skin")) return OnButtonSkin(uMsg, wParam, lParam);
    // Sent by id, not to pControl alone, so other base controls with the same id hear it too.
    SendToControls(m_vecBaseControl, m_vecBaseArea, uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDlgBase::OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    SendToControls(m_vecControl, m_vecArea, uID, uMsg, wParam, lParam);
    return 0;
}

void CDlgBase::SendToControls(const std::vector<CControlBase*>& vecControls,
                              const std::vector<CControlBase*>& vecAreas, UINT uID, UINT uMsg, WPARAM wParam,
                              LPARAM lParam)
{
    // By index: a handler may change the layer while the event is on its way.
    for (const std::vector<CControlBase*>* pList : {&vecControls, &vecAreas}) {
        // The size is read afresh on each turn, so the loop stays in range if the list shrinks and
        // reaches controls appended meanwhile.
        for (size_t i = 0; i < pList->size(); ++i) {
            CControlBase* pControl = (*pList)[i];
            // No break after a match: each control with this id is told. pControl is not touched
            // after its OnMessage returns, since the handler may have deleted it.
            if (pControl->GetID() == uID) pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
    }
}
