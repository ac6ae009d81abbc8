/*
 * Shows an editable text inside a dialog without a window of its own: a text host (m_pHost) owns
 * the system's text services, and this control feeds them messages and lets them draw into its
 * rectangle. Attributes are first only stored; OnAttributesLoaded then runs InitRichEdit, which
 * makes the engine and hands the stored values over. Nearly every text operation is a rich edit
 * message that goes through Send to SendTextServicesMessage, where Enter is treated apart. The
 * control may live without an engine, so m_pHost can be null at any time. Mouse and focus events
 * also drive two state numbers that choose the picture frames.
 */
#include "DuiRichEdit.h"

#include <imm.h>

#include <algorithm>

#include <vector>

#include "DuiDraw.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"
#include "IDuiDialogWindow.h"
#include "KeyInput.h"
#include "TxtWinHost.h"

namespace {

const wchar_t kRichEditTag[] = L"richedit";

constexpr int kFrameCorner = 4;
// Gap between a picture and the control's left or right edge. Hit testing and drawing both use it,
// so the clickable area stays where the picture is seen.
constexpr int kPictureMargin = 2;

// GDI objects the system's engine holds per rich edit for as long as it lives (measured under
// Wine: 400 rich edits hold 400 more).
constexpr int kEngineGdiObjects = 1;

// The flag attributes, all stored the same way.
struct FlagAttribute {
    LPCTSTR lpszName;
    BOOL CDuiRichEdit::*pFlag;
};

// Drops the alpha and turns the byte order round: ARGB 0xFF336699 becomes the COLORREF 0x00996633.
COLORREF ToColorRef(Gdiplus::ARGB argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// The key data of a key message: repeat count 1 and the key's scan code.
LPARAM KeyData(UINT nKey) { return 1 | (static_cast<LPARAM>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC)) << 16); }

}  // namespace

CDuiRichEdit::CDuiRichEdit(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    m_bTabStop = TRUE;
    // Control states run from 0 to 3: 0 at rest, 1 under the mouse, 2 with the focus, 3 disabled.
    // DrawControl takes the frame at state times frame width.
    SetImageCount(4);
}

CDuiRichEdit::~CDuiRichEdit()
{
    if (m_pHost != nullptr) {
        // The host is reference counted and may outlive this control, so its link back is cut
        // first; what the services call while being deactivated then finds no half-destroyed
        // owner.
        m_pHost->DetachOwner();
        if (ITextServices* pServices = m_pHost->GetTextServices()) pServices->OnTxInPlaceDeactivate();
        m_pHost->Release();
        m_pHost = nullptr;
    }
    // Given back last, after the control has let go of the engine it was charged for.
    m_engineCharge.Release();
}

LPCTSTR CDuiRichEdit::GetControlTag() { return kRichEditTag; }

CControlBase* CDuiRichEdit::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kRichEditTag) ? new CDuiRichEdit(hWnd, pParent) : nullptr;
}

BOOL CDuiRichEdit::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kRichEditTag) || IsSameTag(lpszTag, CDuiPanel::GetControlTag()); }

LPCTSTR CDuiRichEdit::GetClassTag() const { return kRichEditTag; }

LPCTSTR CDuiRichEdit::GetBaseClassTag() const { return CDuiPanel::GetControlTag(); }

// ---- Attributes ----------------------------------------------------------------------------

HRESULT CDuiRichEdit::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The panel is asked first, and any answer but E_FAIL ends the search, so a name it accepts
    // never reaches the names below.
    const HRESULT hrPanel = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (hrPanel != E_FAIL) return hrPanel;

    // Each row ties a name to a BOOL member, so a new flag needs only the member and a row. The
    // value is just stored; the engine gets it in InitRichEdit.
    static const FlagAttribute kFlags[] = {
        {L"password", &CDuiRichEdit::m_bPassword},       {L"multiline", &CDuiRichEdit::m_bMultiLine},
        {L"wantreturn", &CDuiRichEdit::m_bWantReturn},   {L"wantctrlreturn", &CDuiRichEdit::m_bWantCtrlReturn},
        {L"hscrollbar", &CDuiRichEdit::m_bHScrollBar},   {L"vscrollbar", &CDuiRichEdit::m_bVScrollBar},
        {L"autohscroll", &CDuiRichEdit::m_bAutoHScroll}, {L"autovscroll", &CDuiRichEdit::m_bAutoVScroll},
        {L"readonly", &CDuiRichEdit::m_bReadOnly},       {L"number", &CDuiRichEdit::m_bNumber},
        {L"rich", &CDuiRichEdit::m_bRich},               {L"wordwrap", &CDuiRichEdit::m_bWordWrap},
    };
    for (const FlagAttribute& flag : kFlags) {
        if (strName == flag.lpszName) return SetFlagAttribute(this->*flag.pFlag, strValue);
    }
    static const DuiAttributeEntry<CDuiRichEdit> kAttributes[] = {
        {L"file", &CDuiRichEdit::SetFileAttribute},
        {L"crtext", &CDuiRichEdit::SetCrTextAttribute},
        {L"left-image", &CDuiRichEdit::SetLeftImageAttribute},
        {L"small-image", &CDuiRichEdit::SetSmallImageAttribute},
    };
    // Capped at the same bound that LoadFile puts on a file's text; a smaller value is kept as
    // given.
    if (strName == L"maxchar") m_nMaxChar = std::min(DuiStrToInt(strValue), kDuiMaxRichEditChars);
    else if (strName == L"startchar") m_nStartChar = DuiStrToInt(strValue);
    else if (strName == L"endchar") m_nEndChar = DuiStrToInt(strValue);
    else return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
    return S_FALSE;
}

HRESULT CDuiRichEdit::SetFlagAttribute(BOOL& bFlag, const CString& strValue)
{
    bFlag = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiRichEdit::SetFileAttribute(const CString& strValue, BOOL)
{
    // Only the name is kept here; LoadFileAttribute reads the file once InitRichEdit has made the
    // engine.
    m_strFile = strValue;
    ParseDuiString(m_strFile);
    return S_FALSE;
}

HRESULT CDuiRichEdit::SetCrTextAttribute(const CString& strValue, BOOL)
{
    m_crText = ParseColorAttribute(strValue).GetValue();
    return S_FALSE;
}

HRESULT CDuiRichEdit::SetLeftImageAttribute(const CString& strValue, BOOL bLoading)
{
    return SetPicture(m_leftImage, strValue, bLoading);
}

HRESULT CDuiRichEdit::SetSmallImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = SetPicture(m_smallImage, strValue, bLoading);
    // Only a picture with four frames acts as a button. A 64x16 picture qualifies, as 64 >= 48; a
    // 32x16 one has two frames and is decoration. When loading fails, the flag stays as it was, in
    // step with the old picture.
    if (SUCCEEDED(hr)) m_bSmallClickable = m_smallImage.nFrames == 4 && m_smallImage.image.Width() >= 3 * m_smallImage.image.Height();
    return hr;
}

// A picture at least three times as wide as high holds four frames side by side; otherwise
// its frames are squares of its height. A value that does not load leaves the old picture.
HRESULT CDuiRichEdit::SetPicture(Picture& picture, const CString& strValue, BOOL bLoading)
{
    CLoadedImage image;
    const HRESULT hr = image.LoadValue(strValue, m_bImageUseECM, bLoading);
    // A height of zero must stop here, because it divides the width below.
    if (FAILED(hr) || image.Height() <= 0) return E_FAIL;
    const int nWidth = image.Width(), nHeight = image.Height();
    // Traced: 60x20 gives four frames of 15x20, since 60 >= 60. 40x20 gives two squares of 20x20.
    // 10x20 gives 10 / 20 = 0 frames, which DrawPicture takes as nothing to draw, though the frame
    // size still takes up room in the layout.
    if (nWidth >= 3 * nHeight) {
        picture.nFrames = 4;
        picture.sizeFrame = CSize(nWidth / 4, nHeight);
    } else {
        picture.nFrames = nWidth / nHeight;
        picture.sizeFrame = CSize(nHeight, nHeight);
    }
    // Last step, after the sizes were read from the image, because the move empties it.
    picture.image = std::move(image);
    return hr;
}

// ---- Creation ------------------------------------------------------------------------------

BOOL CDuiRichEdit::OnAttributesLoaded()
{
    // The engine is made only now, when the stored attributes are complete. A layout that ran
    // earlier found no host to tell, so the text rectangle is handed over again here.
    InitRichEdit();
    if (m_pHost != nullptr) m_pHost->SetClientRect(&m_rcText);
    return TRUE;
}

DWORD CDuiRichEdit::StyleFromFlags() const
{
    // Starts from the style already set and mostly adds to it: a flag that is off removes nothing,
    // except that a missing multiline clears ES_MULTILINE. The result is meant for creation; later
    // changes go through the host's setters.
    DWORD dwStyle = m_dwStyle;
    // ES_DISABLENOSCROLL keeps the bar in place, greyed, when there is nothing to scroll.
    if (m_bVScrollBar) dwStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
    if (m_bHScrollBar) dwStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
    if (m_bAutoVScroll) dwStyle |= ES_AUTOVSCROLL;
    if (m_bAutoHScroll) dwStyle |= ES_AUTOHSCROLL;
    if (!m_bMultiLine) dwStyle &= ~static_cast<DWORD>(ES_MULTILINE);
    if (m_bReadOnly) dwStyle |= ES_READONLY;
    if (m_bPassword) dwStyle |= ES_PASSWORD;
    // Centring wins when both alignment bits are set.
    if (m_uAlignment & DUI_HALIGN_CENTER) dwStyle |= ES_CENTER;
    else if (m_uAlignment & DUI_HALIGN_RIGHT) dwStyle |= ES_RIGHT;
    return dwStyle;
}

void CDuiRichEdit::InitRichEdit()
{
    // m_bInit is set only at the very end, so a call that ended without an engine can be tried
    // again, while a call after success changes nothing.
    if (m_bInit) return;
    m_dwStyle = StyleFromFlags();
    CREATESTRUCTW cs{};
    cs.x = m_rc.left;
    cs.y = m_rc.top;
    cs.cx = m_rc.Width();
    cs.cy = m_rc.Height();
    cs.style = static_cast<LONG>(m_dwStyle);
    cs.lpszName = m_strTitle;
    // Past the process's bound the control stays, without an engine: it shows its frame only.
    if (!m_engineCharge.Take(kEngineGdiObjects, L"rich edits' text engines")) return;
    CreateRichEditHost(this, &cs, &m_pHost);
    // The pointer decides whether creation worked. The charge is returned, as no engine exists to
    // hold the object it stood for.
    if (m_pHost == nullptr) {
        m_engineCharge.Release();
        return;
    }

    // The control paints its own frame and pictures first, and an opaque text background would
    // cover them.
    m_pHost->SetTransparent(TRUE);
    // The options are read first so that only the automatic font is switched off and two bits are
    // added; the engine's other language options stay as they were.
    const LRESULT lLangOptions = Send(EM_GETLANGOPTIONS);
    Send(EM_SETLANGOPTIONS, 0, (lLangOptions & ~IMF_AUTOFONT) | IMF_AUTOKEYBOARD | IMF_DUALFONT);
    m_pHost->SetActive(TRUE);
    m_pHost->SetRichTextFlag(m_bRich);
    m_pHost->SetWordWrap(m_bWordWrap);
    m_pHost->SetColor(ToColorRef(m_crText));
    m_pHost->LimitText(m_nMaxChar);
    OnFontChanged();  // the engine just made takes the control's font
    LoadFileAttribute();
    // The selection comes after the file, because loading replaces the whole text and would move a
    // selection set earlier.
    CHARRANGE range{m_nStartChar, m_nEndChar};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    m_bInit = 1;
}

// The file of that name in the skin folder or the package; an absolute or climbing name loads
// nothing.
void CDuiRichEdit::LoadFileAttribute()
{
    if (!m_strFile.IsEmpty() && DuiSystem::AcceptSkinName(m_strFile)) LoadFile(m_strFile);
}

// ---- Layout and drawing --------------------------------------------------------------------

void CDuiRichEdit::LayoutInRect(CRect rc)
{
    CDuiPanel::LayoutInRect(rc);
    // The pictures take their room from the text. For a control of (0, 0, 200, 30) with a left
    // frame 16 wide and a small one 20 wide, the text gets (22, 4, 177, 26).
    m_rcText = CRect(rc.left + m_leftImage.sizeFrame.cx + 6, rc.top + 4, rc.right - m_smallImage.sizeFrame.cx - 3,
                     rc.bottom - 4);
    if (m_pHost != nullptr) m_pHost->SetClientRect(&m_rcText);
}

// The text is drawn by windowless services, so there is no native window to show or hide.
void CDuiRichEdit::ShowNativeWindow(BOOL) {}

// Must follow the same placing as DrawControl and DrawPicture: against the right edge less the
// margin, centred in height. A change in one alone would move the clickable area off the picture.
CRect CDuiRichEdit::GetSmallImageRect() const
{
    const CSize size = m_smallImage.sizeFrame;
    const int nTop = m_rc.top + (m_rc.Height() - size.cy) / 2;
    const int nRight = m_rc.right - kPictureMargin;
    return CRect(nRight - size.cx, nTop, nRight, nTop + size.cy);
}

void CDuiRichEdit::DrawPicture(Gdiplus::Graphics& graphics, const Picture& picture, int x, int nState) const
{
    if (!picture.image.IsLoaded() || picture.nFrames <= 0) return;
    const CSize size = picture.sizeFrame;
    // A state the picture has no frame for falls back to the first frame: a two-frame picture in
    // state 2 shows frame 0.
    const int nFrame = nState < picture.nFrames ? nState : 0;
    const int y = m_rc.top + (m_rc.Height() - size.cy) / 2;
    ::DrawPicture(graphics, picture.image.Get(), Gdiplus::Rect(x, y, size.cx, size.cy), nFrame * size.cx, 0, size.cx,
                  size.cy);
}

void CDuiRichEdit::DrawControl(CDC& dc, CRect rcUpdate)
{
    {
        // The inner block ends the Graphics object before the text services draw on the same
        // device context, so GDI+ has finished its output and let go of it.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (m_pImage != nullptr && m_sizeImage.cx > 0) {
            DrawImageFrame(graphics, m_pImage, m_rc, m_nControlState * m_sizeImage.cx, 0, m_sizeImage.cx,
                           m_sizeImage.cy, kFrameCorner);
        }
        DrawPicture(graphics, m_leftImage, m_rc.left + kPictureMargin, m_nImageState);
        DrawPicture(graphics, m_smallImage, m_rc.right - m_smallImage.sizeFrame.cx - kPictureMargin, m_nImageState);
    }
    CRect rcMeet;
    // The text is skipped when there is no engine or the area to repaint misses the control.
    if (m_pHost == nullptr || !rcMeet.IntersectRect(&rcUpdate, &m_rc)) return;
    const RECT rcClient = m_pHost->GetClientRect();
    RECTL rclBounds{rcClient.left, rcClient.top, rcClient.right, rcClient.bottom};
    // The services draw straight into the dialog's device context: the bounds place the text, and
    // the update rectangle tells them which part needs painting.
    m_pHost->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.GetSafeHdc(), nullptr, &rclBounds,
                                       nullptr, &rcUpdate, nullptr, 0, TXTVIEW_ACTIVE);
}

// ---- States --------------------------------------------------------------------------------

BOOL CDuiRichEdit::SetStates(int nControlState, int nImageState)
{
    // The answer tells the caller whether a repaint is due, so equal states cost none. The two
    // numbers are separate because the small picture can light up on its own inside the control.
    if (nControlState == m_nControlState && nImageState == m_nImageState) return FALSE;
    m_nControlState = nControlState;
    m_nImageState = nImageState;
    return TRUE;
}

void CDuiRichEdit::InvalidateInHost()
{
    // A dialog draws the text again rather than show the picture it kept.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE))
        pWindow->InvalidateContent(&m_rc, TRUE);
    else if (HWND hHost = GetHostHWnd())
        ::InvalidateRect(hHost, &m_rc, TRUE);
}

BOOL CDuiRichEdit::IsHoverChanged(CPoint point)
{
    // A focused control keeps its look whatever the mouse does.
    if (m_nControlState == 2) return FALSE;
    const BOOL bOverSmall = GetSmallImageRect().PtInRect(point);
    // Image state 1 stands for the mouse over the small picture, so the answer is true just when
    // the pointer has crossed its edge since the state was set.
    return bOverSmall != (m_nImageState == 1);
}

BOOL CDuiRichEdit::OnFocusChange(BOOL bFocus)
{
    CDuiPanel::OnFocusChange(bFocus);
    // m_bPressed follows the focus here, and SetDisableState later uses it to find the look to
    // return to.
    m_bPressed = bFocus ? 1 : 0;
    const BOOL bChanged = SetStates(bFocus ? 2 : 0, bFocus ? 2 : 0);
    if (m_pHost != nullptr) {
        // The services stay active even when the focus leaves; only the focus message tells them
        // which way it went.
        m_pHost->SetActive(TRUE);
        Send(bFocus ? WM_SETFOCUS : WM_KILLFOCUS);
    }
    if (bChanged) InvalidateInHost();
    return bChanged;
}

void CDuiRichEdit::SetDisableState(BOOL bIsDisable)
{
    if (bIsDisable == m_bIsDisable) return;
    CDuiPanel::SetDisableState(bIsDisable);
    // Enabling brings back state 2 if m_bPressed is still set and state 0 otherwise, so a control
    // disabled while focused gets its focused look again.
    const int nState = bIsDisable ? 3 : (m_bPressed ? 2 : 0);
    SetStates(nState, nState);
    InvalidateInHost();
    if (m_pHost != nullptr) m_pHost->SetDisabled(bIsDisable);
}

BOOL CDuiRichEdit::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    BOOL bChanged;
    if (m_rc.PtInRect(point)) {
        // State 2 is sticky for picture and control alike: moving the mouse changes only between 0
        // and 1 and never takes the focused look away.
        const int nImage = m_nImageState == 2 ? 2 : (GetSmallImageRect().PtInRect(point) ? 1 : 0);
        bChanged = SetStates(m_nControlState == 2 ? 2 : 1, nImage);
    } else {
        bChanged = m_nControlState == 2 ? FALSE : SetStates(0, 0);
    }
    if (bChanged) UpdateControl();
    return bChanged;
}

BOOL CDuiRichEdit::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    BOOL bChanged;
    if (!m_rc.PtInRect(point)) {
        bChanged = SetStates(0, 0);
    } else if (!GetSmallImageRect().PtInRect(point)) {
        // A press on the text part clears the toggle of the small picture. In the notices to the
        // parent, 2 stands for this part and 1 for the small picture; the last number is 1 for the
        // press and 2 for the release.
        m_bPressed = 0;
        bChanged = SetStates(m_nControlState, 1);
        NotifyParent(GetID(), 2, 1);
    } else if (m_bSmallClickable) {
        // The small picture works as a toggle: the first click sets m_bPressed and shows frame
        // state 2, the next clears it and shows state 1, the mouse being still over it.
        m_bPressed = m_bPressed ? 0 : 1;
        m_bButtonDown = 1;
        bChanged = SetStates(m_nControlState, m_bPressed ? 2 : 1);
        NotifyParent(GetID(), 1, 1);
    } else {
        bChanged = FALSE;
    }
    if (bChanged) UpdateControl();
    return TRUE;
}

BOOL CDuiRichEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    BOOL bChanged = FALSE;
    if (m_rc.PtInRect(point)) {
        if (!GetSmallImageRect().PtInRect(point)) {
            // A release inside sets the control state to 1, while the picture keeps state 2 as
            // long as m_bPressed is set.
            bChanged = SetStates(1, m_bPressed ? 2 : 0);
            NotifyParent(GetID(), 2, 2);
        } else if (m_bSmallClickable) {
            bChanged = SetStates(1, m_bPressed ? 2 : 1);
            NotifyParent(GetID(), 1, 2);
        } else {
            bChanged = SetStates(1, m_nImageState);
        }
    } else if (!m_bPressed) {
        // Released outside: the look goes back to rest, unless m_bPressed holds it.
        bChanged = SetStates(0, 0);
    }
    // Cleared wherever the button is released, so a press that ends outside does not stay pending.
    m_bButtonDown = 0;
    if (bChanged) UpdateControl();
    return bChanged;
}

// ---- Keys ----------------------------------------------------------------------------------

BOOL CDuiRichEdit::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    if (!HasFocus()) return FALSE;
    const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0 || nChar == VK_SHIFT;
    // While Chinese input is on, function keys and keys with bit 0x80 are left to the input
    // method: VK_OEM_1 (0xBA) returns here, while 'A' (0x41) goes on.
    if (((nChar & 0x80) != 0 || DuiLoom::IsFunctionKey(nChar)) && DuiLoom::ChineseInputNow()) return FALSE;

    const LPARAM lKeyData = KeyData(nChar);
    LRESULT lResult = 0;
    if (DuiLoom::IsFunctionKey(nChar)) {
        // Function keys reach the engine but are reported as not handled, so the dialog can still
        // act on them.
        SendTextServicesMessage(WM_KEYDOWN, nChar, lKeyData, &lResult);
        if (nChar == VK_F5) {
            MSG msg{GetHostHWnd(), WM_CHAR, VK_F5, lKeyData, static_cast<DWORD>(::GetMessageTime()), {}};
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return FALSE;
    }
    (void)nModifier;
    // The key itself goes first, for keys that edit or move the caret. No WM_CHAR is produced from
    // it on this path, so TypeCharacter makes and sends the character.
    SendTextServicesMessage(WM_KEYDOWN, nChar, lKeyData, &lResult);
    return TypeCharacter(nChar, bShift, lKeyData);
}

// The character of the key, after its key-down: keys below '0' other than Space (Backspace,
// Tab, Enter, arrows, Delete and the like) type none; every shifted punctuation key types its
// upper character.
BOOL CDuiRichEdit::TypeCharacter(UINT nKey, BOOL bShift, LPARAM lKeyData)
{
    // The low bit says Caps Lock is switched on, the sign bit that the key is being held down.
    const bool bCaps = (::GetKeyState(VK_CAPITAL) & 1) != 0 || ::GetKeyState(VK_CAPITAL) < 0;
    wchar_t ch = (nKey < 0x30 && nKey != VK_SPACE) ? 0 : DuiLoom::KeyCharacter(nKey, bShift != FALSE, bCaps);
    if (ch == 0) {
        const bool bShiftTableKey = (nKey >= VK_OEM_1 && nKey <= VK_OEM_3) || (nKey >= VK_OEM_4 && nKey <= VK_OEM_7);
        // Keys that type nothing count as handled up to 0x80, such as Left (0x25). Above that only
        // the punctuation keys do, so a volume key (0xAF) is passed on to others.
        return (nKey > 0x80 && !bShiftTableKey) ? FALSE : TRUE;
    }
    LRESULT lResult = 0;
    SendTextServicesMessage(WM_CHAR, ch, lKeyData, &lResult);
    return TRUE;
}

HRESULT CDuiRichEdit::SendTextServicesMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    // Without an engine S_FALSE is returned and the caller's result is left as it was, so callers
    // set it beforehand.
    if (m_pHost == nullptr) return S_FALSE;
    LRESULT lIgnored = 0;
    if (plResult == nullptr) plResult = &lIgnored;
    // The one message not passed on as it is; every other goes to the services unchanged.
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) return SendEnter(lParam, plResult);
    return m_pHost->GetTextServices()->TxSendMessage(uMsg, wParam, lParam, plResult);
}

// Enter goes as the character it types. Some engines break the line on the key itself and
// ignore that character: then, and only then, the key follows, so no engine breaks twice. A
// character taken over a one-character selection leaves the length as it was but moves the
// selection, so both are compared.
HRESULT CDuiRichEdit::SendEnter(LPARAM lParam, LRESULT* plResult)
{
    const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    // An unwanted Enter is swallowed: S_OK goes back although the engine saw nothing. Ctrl+Enter
    // needs both flags, as a missing wantreturn alone refuses it.
    if (!m_bWantReturn || (bCtrl && !m_bWantCtrlReturn)) return S_OK;
    ITextServices* pServices = m_pHost->GetTextServices();
    // Length and selection are taken before the character is sent, since they are the only sign of
    // whether the engine used it. Both reads come back through SendTextServicesMessage, but with
    // other messages, so they cannot re-enter this method.
    const long nLength = GetTextLength();
    const CHARRANGE before = GetSel();
    const HRESULT hr = pServices->TxSendMessage(WM_CHAR, VK_RETURN, lParam, plResult);
    const CHARRANGE after = GetSel();
    const bool bTaken = GetTextLength() != nLength || after.cpMin != before.cpMin || after.cpMax != before.cpMax;
    if (bTaken) return hr;
    return pServices->TxSendMessage(WM_KEYDOWN, VK_RETURN, lParam, plResult);
}

LRESULT CDuiRichEdit::Send(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Starts at 0, so that without an engine the answer is a defined 0.
    LRESULT lResult = 0;
    SendTextServicesMessage(uMsg, wParam, lParam, &lResult);
    return lResult;
}

BOOL CDuiRichEdit::OnTxViewChange(BOOL) { return TRUE; }

void CDuiRichEdit::OnTxNotify(DWORD dwCode, void* pData)
{
    // The engine's notifications up to EN_DRAGDROPDONE; the later ones are not the control's.
    if (dwCode < EN_MSGFILTER || dwCode > EN_DRAGDROPDONE || pData == nullptr) return;
    // These three lie inside the accepted range and are dropped on their own.
    if (dwCode == EN_REQUESTRESIZE || dwCode == EN_CORRECTTEXT || dwCode == EN_IMECHANGE) return;
    HWND hHost = GetHostHWnd();
    if (hHost == nullptr) return;
    auto* pHeader = static_cast<NMHDR*>(pData);
    // The engine has no window, so the header is filled with the host window's handle and id. The
    // receiver then sees the notification as coming from that window.
    pHeader->hwndFrom = hHost;
    pHeader->idFrom = static_cast<UINT_PTR>(::GetWindowLongW(hHost, GWL_ID));
    pHeader->code = dwCode;
    ::SendMessageW(hHost, WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pData));
}

void CDuiRichEdit::SetTitleText(const CString& strTitle)
{
    m_strTitle = strTitle;
    // Without an engine the title just waits in m_strTitle, and InitRichEdit passes it on as the
    // initial text.
    if (m_pHost == nullptr) return;
    // Selecting everything makes the replacement swap the whole text, and it cannot be undone.
    SetSelAll();
    ReplaceSel(strTitle, false);
}

// ---- Text operations -----------------------------------------------------------------------

long CDuiRichEdit::GetTextLength(DWORD dwFlags)
{
    // 1200 is the code page of UTF-16, so the count matches the wchar_t buffers used here.
    GETTEXTLENGTHEX length{dwFlags, 1200};
    return static_cast<long>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length)));
}

CString CDuiRichEdit::GetText()
{
    // The precise count is asked for because it sizes the buffer; an estimate would not do.
    const long nLength = GetTextLength(GTL_NUMCHARS | GTL_PRECISE);
    if (m_pHost == nullptr || nLength <= 0) return L"";
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1);
    // The size is given in bytes and includes the terminator: 5 characters need 6 units, which is
    // 12 bytes.
    GETTEXTEX get{static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()));
    return CString(buffer.data());
}

bool CDuiRichEdit::GetModify() { return m_pHost != nullptr && Send(EM_GETMODIFY) != 0; }

void CDuiRichEdit::SetModify(bool bModified) { Send(EM_SETMODIFY, bModified ? TRUE : FALSE); }

CHARRANGE CDuiRichEdit::GetSel()
{
    CHARRANGE range{0, 0};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

int CDuiRichEdit::SetSel(long nStart, long nEnd)
{
    CHARRANGE range{nStart, nEnd};
    return static_cast<int>(Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)));
}

void CDuiRichEdit::ReplaceSel(const CString& strText, bool bCanUndo)
{
    // With an empty selection this inserts at the caret; file, title, insert and append all end up
    // here.
    Send(EM_REPLACESEL, bCanUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(strText)));
}

CString CDuiRichEdit::GetSelText()
{
    if (m_pHost == nullptr) return L"";
    const CHARRANGE range = GetSel();
    // One unit more than the selection for the terminator: a selection from 3 to 7 needs 5, an
    // empty one 1.
    std::vector<wchar_t> buffer(static_cast<size_t>(range.cpMax > range.cpMin ? range.cpMax - range.cpMin : 0) + 1);
    Send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    return CString(buffer.data());
}

CString CDuiRichEdit::GetTextRange(long nStart, long nEnd)
{
    // The end must lie beyond the start, so -1 does not work here as a way to say "to the end".
    if (m_pHost == nullptr || nEnd <= nStart) return L"";
    std::vector<wchar_t> buffer(static_cast<size_t>(nEnd - nStart) + 1);
    TEXTRANGEW range{{nStart, nEnd}, buffer.data()};
    Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return CString(buffer.data());
}

long CDuiRichEdit::InsertText(long nPosition, const CString& strText, bool bCanUndo)
{
    SetSel(nPosition, nPosition);
    ReplaceSel(strText, bCanUndo);
    // The caret stands behind the new text, so the answer is where to go on inserting: "abc" put
    // in at 5 gives 8.
    return GetSel().cpMin;
}

long CDuiRichEdit::AppendText(const CString& strText, bool bCanUndo)
{
    SetSel(-1, -1);
    ReplaceSel(strText, bCanUndo);
    return GetSel().cpMin;
}

bool CDuiRichEdit::GetDefaultCharFormat(CHARFORMAT2W& cf)
{
    // The engine tells the versions of this structure apart by its size, so it is set here for the
    // caller. The setters take the format as const and need cbSize already filled in.
    cf.cbSize = sizeof(cf);
    return m_pHost != nullptr && Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)) != 0;
}

bool CDuiRichEdit::SetDefaultCharFormat(const CHARFORMAT2W& cf)
{
    if (m_pHost == nullptr || Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)) != 1) return false;
    // The caller's format may carry only some fields, chosen by its mask. The full format is read
    // back, so the host's copy holds every field as the engine now has it.
    CHARFORMAT2W cfNow{};
    cfNow.cbSize = sizeof(cfNow);
    Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cfNow));
    m_pHost->SetDefaultCharFormat(cfNow);
    return true;
}

bool CDuiRichEdit::GetSelectionCharFormat(CHARFORMAT2W& cf)
{
    cf.cbSize = sizeof(cf);
    return m_pHost != nullptr && Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)) != 0;
}

bool CDuiRichEdit::SetSelectionCharFormat(const CHARFORMAT2W& cf)
{
    return m_pHost != nullptr && Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)) == 1;
}

bool CDuiRichEdit::SetWordCharFormat(const CHARFORMAT2W& cf)
{
    // With SCF_WORD the format covers whole words, even when only the caret stands in one.
    return m_pHost != nullptr && Send(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf)) == 1;
}

bool CDuiRichEdit::GetParaFormat(PARAFORMAT2& pf)
{
    pf.cbSize = sizeof(pf);
    return m_pHost != nullptr && Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) != 0;
}

bool CDuiRichEdit::SetParaFormat(const PARAFORMAT2& pf)
{
    if (m_pHost == nullptr || Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) != 1) return false;
    // The host's default follows only after the engine has accepted the format, so the two do not
    // drift apart on a refusal.
    m_pHost->SetDefaultParaFormat(pf);
    return true;
}

bool CDuiRichEdit::Undo() { return m_pHost != nullptr && Send(EM_UNDO) == 1; }

bool CDuiRichEdit::Redo() { return m_pHost != nullptr && Send(EM_REDO) == 1; }

LRESULT CDuiRichEdit::Copy() { return Send(WM_COPY); }

LRESULT CDuiRichEdit::Cut() { return Send(WM_CUT); }

LRESULT CDuiRichEdit::Paste() { return Send(WM_PASTE); }

LRESULT CDuiRichEdit::Clear() { return Send(WM_CLEAR); }

int CDuiRichEdit::GetLineCount() { return m_pHost != nullptr ? static_cast<int>(Send(EM_GETLINECOUNT)) : 0; }

long CDuiRichEdit::LineIndex(int nLine) { return static_cast<long>(Send(EM_LINEINDEX, nLine)); }

int CDuiRichEdit::LineLength(int nLine) { return static_cast<int>(Send(EM_LINELENGTH, nLine)); }

CString CDuiRichEdit::GetLine(int nIndex, int nMaxLength)
{
    if (m_pHost == nullptr || nMaxLength <= 0) return L"";
    // The first word of the buffer tells the engine how many characters fit.
    std::vector<wchar_t> buffer(static_cast<size_t>(nMaxLength < 2 ? 2 : nMaxLength) + 1);
    *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(nMaxLength);
    // The engine writes no terminator for a line, so the string is cut by the count it returns.
    const LRESULT nCopied = Send(EM_GETLINE, nIndex, reinterpret_cast<LPARAM>(buffer.data()));
    return CString(buffer.data(), static_cast<int>(nCopied));
}

// The message takes the characters first and the lines second, the reverse of this method's order.
bool CDuiRichEdit::LineScroll(int nLines, int nChars) { return Send(EM_LINESCROLL, nChars, nLines) != 0; }

long CDuiRichEdit::LineFromChar(long nIndex)
{
    return m_pHost != nullptr ? static_cast<long>(Send(EM_EXLINEFROMCHAR, 0, nIndex)) : 0;
}

CPoint CDuiRichEdit::PosFromChar(UINT nChar)
{
    POINTL pt{0, 0};
    // In the rich edit form of this message the point is an output passed first and the character
    // comes second. Without an engine the point stays (0, 0).
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), nChar);
    return CPoint(pt.x, pt.y);
}

int CDuiRichEdit::CharFromPos(CPoint pt)
{
    if (m_pHost == nullptr) return 0;
    POINTL ptl{pt.x, pt.y};
    return static_cast<int>(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&ptl)));
}

bool CDuiRichEdit::GetZoom(int& nNum, int& nDen)
{
    return Send(EM_GETZOOM, reinterpret_cast<WPARAM>(&nNum), reinterpret_cast<LPARAM>(&nDen)) == 1;
}

bool CDuiRichEdit::SetZoom(int nNum, int nDen)
{
    // Both numbers must lie from 0 to 64; 0 over 0 turns zooming off, as SetZoomOff does.
    if (nNum < 0 || nNum > 64 || nDen < 0 || nDen > 64) return false;
    return Send(EM_SETZOOM, nNum, nDen) == 1;
}

bool CDuiRichEdit::SetZoomOff() { return Send(EM_SETZOOM, 0, 0) == 1; }

WORD CDuiRichEdit::GetSelectionType() { return LOWORD(Send(EM_SELECTIONTYPE)); }

bool CDuiRichEdit::GetAutoURLDetect() { return Send(EM_GETAUTOURLDETECT) == 1; }

// This message answers 0 for success, hence the reversed test.
bool CDuiRichEdit::SetAutoURLDetect(bool bAutoDetect) { return Send(EM_AUTOURLDETECT, bAutoDetect ? TRUE : FALSE) == 0; }

bool CDuiRichEdit::EnableLinkNotify() { return Send(EM_SETEVENTMASK, 0, ENM_LINK | ENM_DROPFILES) == 0; }

void CDuiRichEdit::HideSelection(bool bHide, bool bChangeStyle) { Send(EM_HIDESELECTION, bHide, bChangeStyle); }

void CDuiRichEdit::ScrollCaret() { Send(EM_SCROLLCARET); }

void CDuiRichEdit::EmptyUndoBuffer() { Send(EM_EMPTYUNDOBUFFER); }

UINT CDuiRichEdit::SetUndoLimit(UINT nLimit)
{
    return m_pHost != nullptr ? static_cast<UINT>(Send(EM_SETUNDOLIMIT, nLimit)) : 0;
}

long CDuiRichEdit::StreamIn(int nFormat, EDITSTREAM& es)
{
    // The engine calls the stream's callback before the message returns, so the caller's structure
    // need only live for this call.
    return static_cast<long>(Send(EM_STREAMIN, nFormat, reinterpret_cast<LPARAM>(&es)));
}

long CDuiRichEdit::StreamOut(int nFormat, EDITSTREAM& es)
{
    return m_pHost != nullptr ? static_cast<long>(Send(EM_STREAMOUT, nFormat, reinterpret_cast<LPARAM>(&es))) : 0;
}

LRESULT CDuiRichEdit::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // The return value counts only when bHandled ends up true; each early return leaves it false
    // so that the message goes on to others.
    bHandled = false;
    if (m_pHost == nullptr || !IsControlVisible() || m_bIsDisable) return 0;
    const bool bMouse = uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST;
    const bool bKey = uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST;
    // The wheel is kept apart because its position is in screen coordinates and cannot be compared
    // with m_rcText.
    if (bMouse && uMsg != WM_MOUSEWHEEL) {
        // Read as signed, since a captured mouse can lie left of or above the window and give
        // negative coordinates.
        const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (!m_rcText.PtInRect(pt)) return 0;
    } else if (uMsg == WM_MOUSEWHEEL) {
        if (!(LOWORD(wParam) & MK_CONTROL)) return 0;  // the wheel only zooms
    } else if (bKey) {
        if (!HasFocus()) return 0;
    } else if (uMsg == WM_IME_COMPOSITION) {
        // The composition window is only moved to the caret. The message stays unhandled, so the
        // input method's normal processing still follows.
        HWND hHost = GetHostHWnd();
        if (HIMC hImc = ::ImmGetContext(hHost)) {
            POINT ptCaret{};
            ::GetCaretPos(&ptCaret);
            COMPOSITIONFORM form{CFS_POINT, ptCaret, {}};
            ::ImmSetCompositionWindow(hImc, &form);
            ::ImmReleaseContext(hHost, hImc);
        }
        return 0;
    } else if (uMsg != WM_SETCURSOR && uMsg != WM_CONTEXTMENU && uMsg != WM_HELP) {
        return 0;
    }
    LRESULT lResult = 0;
    const HRESULT hr = m_pHost->GetTextServices()->TxSendMessage(uMsg, wParam, lParam, &lResult);
    // S_FALSE is the services' way of saying that they did not process the message.
    bHandled = hr != S_FALSE;
    return lResult;
}

DWORD CDuiRichEdit::GetEventMask() { return static_cast<DWORD>(Send(EM_GETEVENTMASK)); }

// The mask is replaced as a whole and the old one returned, so adding one event means joining it
// with GetEventMask first.
DWORD CDuiRichEdit::SetEventMask(DWORD dwMask) { return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, dwMask)); }

IDropTarget* CDuiRichEdit::GetDropTarget()
{
    IDropTarget* pTarget = nullptr;
    // The services hand over a counted reference, which the caller has to release; without an
    // engine the answer is null.
    if (m_pHost != nullptr) m_pHost->GetTextServices()->TxGetDropTarget(&pTarget);
    return pTarget;
}

// The file holds UTF-16 text: its length is half its bytes, and a leading byte-order mark is
// no character of the text.
bool CDuiRichEdit::LoadFile(const CString& strPath)
{
    // The name is kept even if the load fails or no engine exists yet; InitRichEdit can then load
    // it later.
    m_strFile = strPath;
    if (m_pHost == nullptr) return false;
    DuiSystem* pSystem = LiveFramework();
    BYTE* pData = nullptr;
    DWORD dwSize = 0;
    // On success the block belongs to this method, which frees it with delete[] once the text is
    // copied.
    if (pSystem == nullptr || !pSystem->LoadFileData(strPath, pData, dwSize)) return false;
    const auto* pText = reinterpret_cast<const wchar_t*>(pData);
    int nChars = static_cast<int>(dwSize / sizeof(wchar_t));
    // A 12-byte file that starts with the mark holds 6 units, of which 5 are text. The mark goes
    // before the length is checked, so it does not count towards the bound.
    if (nChars > 0 && pText[0] == 0xFEFF) {
        ++pText;
        --nChars;
    }
    if (nChars > kDuiMaxRichEditChars) {
        CDuiLoadBudget::NoteItemBound(L"characters a rich edit holds", kDuiMaxRichEditChars);
        nChars = kDuiMaxRichEditChars;
    }
    // The string copies its characters, which is why the file's block can be freed right after it.
    CString strText(pText, nChars);
    delete[] pData;
    // What the edit keeps of its file is a text of the load like a title.
    CDuiLoadBudget::KeepText(strText);
    SetSelAll();
    ReplaceSel(strText, false);
    return true;
}

HFONT CDuiRichEdit::CreateLogFont(const CString& strFace, int nSize, int nStyle)
{
    // Starts from the system's GUI font, so fields not set below keep usable values, the weight of
    // a font that is not bold among them. The caller owns the returned font.
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    wcsncpy_s(lf.lfFaceName, strFace, _TRUNCATE);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the size of the characters rather than of the cell with its
    // leading.
    lf.lfHeight = -nSize;
    // The style is a sum of bits, 1 bold, 2 italic and 4 underlined, so 5 gives bold and
    // underlined.
    if (nStyle & 1) lf.lfWeight = FW_BOLD;
    lf.lfItalic = (nStyle & 2) ? TRUE : FALSE;
    lf.lfUnderline = (nStyle & 4) ? TRUE : FALSE;
    return ::CreateFontIndirectW(&lf);
}

void CDuiRichEdit::OnFontChanged()
{
    if (m_pHost == nullptr) return;
    HFONT hFont = CreateLogFont(m_strFont, m_nFontWidth, m_nFontStyle);
    // The handle is deleted straight after, so the host has to take what it needs from the font
    // during this call.
    m_pHost->SetFont(hFont);
    ::DeleteObject(hFont);
}

void CDuiRichEdit::SetRich(BOOL bRich)
{
    // Like the setters below, it stores the value for an engine made later and tells a living one
    // at once.
    m_bRich = bRich;
    if (m_pHost != nullptr) m_pHost->SetRichTextFlag(bRich);
}

void CDuiRichEdit::SetReadOnly(BOOL bReadOnly)
{
    // An engine made later gets this as ES_READONLY through StyleFromFlags, not through the host's
    // setter.
    m_bReadOnly = bReadOnly;
    if (m_pHost != nullptr) m_pHost->SetReadOnly(bReadOnly);
}

void CDuiRichEdit::SetWordWrap(BOOL bWordWrap)
{
    m_bWordWrap = bWordWrap;
    if (m_pHost != nullptr) m_pHost->SetWordWrap(bWordWrap);
}

void CDuiRichEdit::SetMaxChar(int nMax)
{
    m_nMaxChar = nMax;
    if (m_pHost != nullptr) m_pHost->LimitText(nMax);
}

void CDuiRichEdit::SetTextColor(Gdiplus::ARGB crText)
{
    // Kept with its alpha, which is lost only in the value given to the host.
    m_crText = crText;
    if (m_pHost != nullptr) m_pHost->SetColor(ToColorRef(crText));
}
