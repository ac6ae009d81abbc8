/*
 * Draws a text field itself and puts a native edit window over it only while the user types. The
 * text lives in m_strTitle; the native window holds a working copy, read back before the window is
 * hidden or destroyed and whenever the current text is asked for. Mouse, focus and disabling
 * events move two look states, and a repaint follows when these changed. Many attributes only
 * store flags that the next native window is created with. The side images set the frame sizes
 * from which the text rectangle, and so the native window's place, is derived.
 */
#include "DuiEditBase.h"

#include <utility>

#include "BkColorEdit.h"
#include "ButtonFace.h"
#include "DuiDraw.h"
#include "DuiFrameCache.h"
#include "DuiSharedGdiFont.h"
#include "DuiSystem.h"
#include "DuiTextConvert.h"

namespace {

constexpr Gdiplus::ARGB kBackArgb = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kTextArgb = 0xFF000000;
constexpr Gdiplus::ARGB kTipArgb = 0xFF000000;
constexpr int kFrameCornerSize = 4;
// Room around the text rectangle: after the left image, before the small image, top and bottom.
constexpr int kTextLeftGap = 6;
constexpr int kTextRightGap = 3;
constexpr int kTextVerticalGap = 4;
constexpr int kSideImageInset = 2;
// A single-line native edit is centred as if it were this high.
constexpr int kNativeLineHeight = 24;
// Also the threshold above which CreateEditFont takes two pixels off the height and NativeEditRect
// lifts a single-line window by one.
constexpr int kDefaultFontSize = 12;
constexpr BYTE kGb2312Charset = 134;

// BOOL is an int, so two true values can differ: without this, 2 and 1 would compare as different
// states in SetDisableState.
BOOL Normalize(BOOL bValue) { return bValue ? TRUE : FALSE; }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

CDuiEditBase::CDuiEditBase(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
    : CControlBaseFont(hWnd, pParent), m_lpszTag(lpszTag)
{
    InitEditDefaults();
    LayoutInRect(CRect(0, 0, 0, 0));
}

CDuiEditBase::CDuiEditBase(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc,
                           const CString& strTitle, BOOL bPassword, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE, L"", kDefaultFontSize, 0),
      m_lpszTag(lpszTag)
{
    InitEditDefaults();
    m_bPassword = Normalize(bPassword);
    // An edit made disabled shows its disabled look from the start.
    if (m_bIsDisable) SetLook(SMALL_DISABLED, EDIT_DISABLED);
    LayoutInRect(rc);
}

// Destroys the native window while the members it copies its text into still exist.
CDuiEditBase::~CDuiEditBase() { DeleteEditWnd(); }

BOOL CDuiEditBase::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, m_lpszTag); }

LPCTSTR CDuiEditBase::GetClassTag() const { return m_lpszTag; }

LPCTSTR CDuiEditBase::GetBaseClassTag() const { return nullptr; }

void CDuiEditBase::InitEditDefaults()
{
    m_bTabStop = TRUE;
    m_clrBack = Gdiplus::Color(kBackArgb);
    m_clrText = Gdiplus::Color(kTextArgb);
    m_clrTooltip = Gdiplus::Color(kTipArgb);
    SetImageCount(4);  // background strip: normal, hover, editing, disabled
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiEditBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class is asked first, so a name it accepts never reaches the table below.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiEditBase> kAttributes[] = {
        {L"password", &CDuiEditBase::SetPasswordAttribute},
        {L"multiline", &CDuiEditBase::SetMultiLineAttribute},
        {L"wantreturn", &CDuiEditBase::SetWantReturnAttribute},
        {L"autohscroll", &CDuiEditBase::SetAutoHScrollAttribute},
        {L"autovscroll", &CDuiEditBase::SetAutoVScrollAttribute},
        {L"hscroll", &CDuiEditBase::SetHScrollAttribute},
        {L"vscroll", &CDuiEditBase::SetVScrollAttribute},
        {L"number", &CDuiEditBase::SetNumberAttribute},
        {L"readonly", &CDuiEditBase::SetReadOnlyAttribute},
        {L"maxchar", &CDuiEditBase::SetMaxCharAttribute},
        {L"left-image", &CDuiEditBase::SetLeftImageAttribute},
        {L"small-image", &CDuiEditBase::SetSmallImageAttribute},
        {L"crtext", &CDuiEditBase::SetTextColorAttribute},
        {L"crback", &CDuiEditBase::SetBackColorAttribute},
        {L"crtip", &CDuiEditBase::SetTipColorAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

// The drawn title turns to stars at the next paint, but a native window gets its password
// character only in CreateNativeEdit.
HRESULT CDuiEditBase::SetPasswordAttribute(const CString& strValue, BOOL)
{
    m_bPassword = ParseTrueRule(strValue);
    return S_FALSE;
}

// Read when drawing, when placing the native window and for its style. A window that already
// exists keeps the style it was created with.
HRESULT CDuiEditBase::SetMultiLineAttribute(const CString& strValue, BOOL)
{
    m_bMultiLine = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetWantReturnAttribute(const CString& strValue, BOOL)
{
    m_bWantReturn = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetAutoHScrollAttribute(const CString& strValue, BOOL)
{
    m_bAutoHScroll = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetAutoVScrollAttribute(const CString& strValue, BOOL)
{
    m_bAutoVScroll = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetHScrollAttribute(const CString& strValue, BOOL)
{
    m_bHScroll = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetVScrollAttribute(const CString& strValue, BOOL)
{
    m_bVScroll = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetNumberAttribute(const CString& strValue, BOOL)
{
    m_bNumber = ParseTrueRule(strValue);
    return S_FALSE;
}

// ShowEditWnd makes no native window for a read-only edit; its title is only drawn. A window
// already showing stays until it is next hidden or deleted.
HRESULT CDuiEditBase::SetReadOnlyAttribute(const CString& strValue, BOOL)
{
    m_bReadOnly = ParseTrueRule(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetMaxCharAttribute(const CString& strValue, BOOL)
{
    // Only a value above 0 becomes a limit, and only when the native window is created; the title
    // itself is not cut to it.
    m_nMaxChar = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue);
    ApplyNativeTextColor();
    return S_FALSE;
}

HRESULT CDuiEditBase::SetTipColorAttribute(const CString& strValue, BOOL)
{
    m_clrTooltip = ParseColorAttribute(strValue);
    return S_FALSE;
}

HRESULT CDuiEditBase::SetBackColorAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_clrBack = StringToColor(strValue);
    // Turns on the fill in DrawFrame at the next paint and decides the class of the next native
    // edit; an existing window keeps its class.
    m_bHasBackColor = TRUE;
    return LoadingResult(bLoading);
}

// ---- Side images -------------------------------------------------------------------------------

HRESULT CDuiEditBase::SetLeftImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, m_pLeftImage, &CDuiEditBase::AcceptLeftImage);
}

HRESULT CDuiEditBase::SetSmallImageAttribute(const CString& strValue, BOOL bLoading)
{
    return ApplyImageValue(strValue, bLoading, m_pSmallImage, &CDuiEditBase::AcceptSmallImage);
}

HRESULT CDuiEditBase::ApplyImageValue(const CString& strValue, BOOL bLoading, DuiSharedImage& pTarget,
                                      ImageAcceptor pfnAccept)
{
    // Both refusals come before the reset: an empty or unresolvable value keeps the image already
    // shown.
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    // From here on the old image is gone even if loading fails: MeasureFrames then sets the frame
    // to 0 x 0 and the text takes over the room.
    pTarget.reset();
    return (this->*pfnAccept)(LoadSharedSkinImageValue(strImage, m_bImageUseECM)) ? LoadingResult(bLoading) : E_FAIL;
}

BOOL CDuiEditBase::SetLeftImage(const CString& strFile)
{
    // Dropped first, because AcceptLeftImage answers whether m_pLeftImage is set: an old image
    // left there would make a failed load look like a success.
    m_pLeftImage.reset();
    return AcceptLeftImage(LoadSharedSkinImageFile(strFile, m_bImageUseECM));
}

BOOL CDuiEditBase::SetLeftImageFromResource(UINT nResourceID, const CString& strType)
{
    m_pLeftImage.reset();
    return AcceptLeftImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM));
}

BOOL CDuiEditBase::SetSmallImage(const CString& strFile)
{
    m_pSmallImage.reset();
    return AcceptSmallImage(LoadSharedSkinImageFile(strFile, m_bImageUseECM));
}

BOOL CDuiEditBase::SetSmallImageFromResource(UINT nResourceID, const CString& strType)
{
    m_pSmallImage.reset();
    return AcceptSmallImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM));
}

// A picture W x H is four frames of W / 4 x H when W / H is 3 or more (a small image is then
// clickable), otherwise W / H square frames of H x H. Bytes that are no picture give an image
// with an error status and a size of 0: such an image is refused, as the ratio divides by H.
BOOL CDuiEditBase::MeasureFrames(Gdiplus::Image* pImage, CSize& sizeFrame, int& nFrameCount, BOOL& bFourFrames)
{
    // Cleared before any test, so a refused picture leaves no stale frame size in the layout.
    sizeFrame = CSize(0, 0);
    nFrameCount = 0;
    bFourFrames = FALSE;
    if (pImage == nullptr || pImage->GetLastStatus() != Gdiplus::Ok) return FALSE;
    const int nWidth = static_cast<int>(pImage->GetWidth());
    const int nHeight = static_cast<int>(pImage->GetHeight());
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    // Integer division: 64 x 16 gives 4, so four frames of 16 x 16; 47 x 16 gives 2 and falls to
    // the square frames.
    if (nWidth / nHeight >= 3) {
        sizeFrame = CSize(nWidth / 4, nHeight);
        nFrameCount = 4;
        bFourFrames = TRUE;
    } else if (nWidth >= nHeight) {
        // For 50 x 20 this gives two frames of 20 x 20; the last 10 columns belong to no frame.
        sizeFrame = CSize(nHeight, nHeight);
        nFrameCount = nWidth / nHeight;
    } else {
        // Narrower than high: no square frame fits, the whole picture is the one frame.
        sizeFrame = CSize(nWidth, nHeight);
        nFrameCount = 1;
    }
    return TRUE;
}

BOOL CDuiEditBase::AcceptLeftImage(DuiSharedImage pOwned)
{
    BOOL bFourFrames = FALSE;
    if (MeasureFrames(pOwned.get(), m_sizeLeftFrame, m_nLeftFrameCount, bFourFrames)) m_pLeftImage = std::move(pOwned);
    UpdateTextRect();
    UpdateControl();
    return m_pLeftImage != nullptr ? TRUE : FALSE;
}

BOOL CDuiEditBase::AcceptSmallImage(DuiSharedImage pOwned)
{
    // The measuring also settles whether the image is a button: m_bSmallImageClickable is TRUE
    // only for a four-frame strip.
    if (MeasureFrames(pOwned.get(), m_sizeSmallFrame, m_nSmallFrameCount, m_bSmallImageClickable))
        m_pSmallImage = std::move(pOwned);
    UpdateTextRect();
    UpdateControl();
    return m_pSmallImage != nullptr ? TRUE : FALSE;
}

// ---- Layout ------------------------------------------------------------------------------------

void CDuiEditBase::UpdateTextRect()
{
    // With m_rc (0, 0, 200, 30), no left image and a small frame 16 wide this is (6, 4, 181, 26).
    m_rcText = CRect(m_rc.left + m_sizeLeftFrame.cx + kTextLeftGap, m_rc.top + kTextVerticalGap,
                     m_rc.right - m_sizeSmallFrame.cx - kTextRightGap, m_rc.bottom - kTextVerticalGap);
}

void CDuiEditBase::LayoutInRect(CRect rc)
{
    m_rc = rc;
    UpdateTextRect();
    // Deleted, not moved: the typed text goes back to the title, and the next ShowEditWnd creates
    // the window at the new place.
    DeleteEditWnd();
}

CRect CDuiEditBase::GetSmallImageRect() const
{
    // In a 200 x 30 control at the origin a 16 x 16 frame lies at (182, 7, 198, 23).
    // DrawSideImages works out the same place for itself, so a change here must be made there too,
    // or clicks miss the picture.
    const int x = m_rc.right - m_sizeSmallFrame.cx - kSideImageInset;
    const int y = m_rc.top + (m_rc.Height() - m_sizeSmallFrame.cy) / 2;
    return CRect(x, y, x + m_sizeSmallFrame.cx, y + m_sizeSmallFrame.cy);
}

BOOL CDuiEditBase::PtInSmallImage(CPoint point) const
{
    return (m_pSmallImage != nullptr && GetSmallImageRect().PtInRect(point)) ? TRUE : FALSE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiEditBase::DrawControl(CDC& dc, CRect)
{
    {
        // The inner block ends this Graphics before DrawShownPicture uses plain GDI on the same
        // device context; GDI+ may hold drawing back until then.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        DrawFrame(graphics);
        DrawSideImages(graphics);
    }
    if (DrawShownPicture(dc)) return;
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    DrawTitleText(graphics, dc.GetSafeHdc());
}

void CDuiEditBase::KeepShownPicture()
{
    // The old picture goes first, so an edit that is single-line, a password or not visible ends
    // up with none and its title is drawn as text.
    m_shownPicture.Release();
    if (!m_bMultiLine || m_bPassword || !HasNativeWindow() || !m_pEdit->IsWindowVisible()) return;
    CRect rcWindow;
    m_pEdit->GetWindowRect(&rcWindow);
    CWindowDC dcNative(m_pEdit.get());
    if (!m_shownPicture.Recreate(&dcNative, rcWindow.Width(), rcWindow.Height())) return;
    ::HideCaret(m_pEdit->GetSafeHwnd());  // the focus is leaving: no caret in what stays shown
    m_shownPicture.dc.BitBlt(0, 0, rcWindow.Width(), rcWindow.Height(), &dcNative, 0, 0, SRCCOPY);
    // Place and text are the key: DrawShownPicture uses the picture only while both still match.
    // GetCurrentText also refreshes m_strTitle, so the two texts agree until the title changes.
    m_rcPictured = NativeEditRect();
    m_strPictured = GetCurrentText();
}

BOOL CDuiEditBase::DrawShownPicture(CDC& dc)
{
    // Only what the native window showed of this very title, where it lay.
    if (!m_shownPicture.HasBitmap() || m_bEditing || m_strTitle != m_strPictured ||
        m_rcPictured != NativeEditRect() || m_shownPicture.size != m_rcPictured.Size())
        return FALSE;
    CRect rcShown = m_rcPictured;
    // Drawn in the control's own coordinates, as the rest of its face.
    rcShown.MoveToXY(m_rcText.left, m_rcText.top + 2);
    dc.BitBlt(rcShown.left, rcShown.top, rcShown.Width(), rcShown.Height(), &m_shownPicture.dc, 0, 0, SRCCOPY);
    return TRUE;
}

void CDuiEditBase::DrawFrame(Gdiplus::Graphics& graphics)
{
    if (m_pImage != nullptr) {
        // m_nEditState is the frame index in the strip: state 2 with frames 30 wide reads from x =
        // 60.
        SkinFrameCache().Draw(graphics, m_pImageHolder, m_rc, m_nEditState * m_sizeImage.cx, 0, m_sizeImage.cx,
                              m_sizeImage.cy, kFrameCornerSize, kFrameCornerSize, kFrameCornerSize, kFrameCornerSize);
    }
    // Painted after the strip, so it covers it except for a 2-pixel rim: 196 x 26 at (2, 2) in a
    // 200 x 30 control.
    if (m_bHasBackColor) {
        Gdiplus::SolidBrush brush(m_clrBack);
        graphics.FillRectangle(&brush, m_rc.left + 2, m_rc.top + 2, m_rc.Width() - 4, m_rc.Height() - 4);
    }
}

void CDuiEditBase::DrawSideImages(Gdiplus::Graphics& graphics)
{
    // Both images show the frame of the small image's look when they have one.
    auto draw = [&](Gdiplus::Image* pImage, const CSize& sizeFrame, int nFrameCount, int x) {
        if (pImage == nullptr) return;
        // A picture with fewer frames falls back to its first: with two frames, look 1 shows the
        // second and looks 2 and up show frame 0.
        const int nFrame = m_nSmallImageState < nFrameCount ? m_nSmallImageState : 0;
        const int y = m_rc.top + (m_rc.Height() - sizeFrame.cy) / 2;
        DrawPicture(graphics, pImage, Gdiplus::Rect(x, y, sizeFrame.cx, sizeFrame.cy), nFrame * sizeFrame.cx, 0,
                    sizeFrame.cx, sizeFrame.cy);
    };
    draw(m_pLeftImage.get(), m_sizeLeftFrame, m_nLeftFrameCount, m_rc.left + kSideImageInset);
    draw(m_pSmallImage.get(), m_sizeSmallFrame, m_nSmallFrameCount,
         m_rc.right - m_sizeSmallFrame.cx - kSideImageInset);
}

void CDuiEditBase::DrawTitleText(Gdiplus::Graphics& graphics, HDC hdc)
{
    CString strText;
    Gdiplus::Color color;
    if (!m_strTitle.IsEmpty()) {
        // The stars replace the text before fitting and drawing, so a password is never laid out
        // in clear; an empty title shows the tip even in a password field.
        strText = m_bPassword ? CString(L'*', DuiCharCount(m_strTitle)) : m_strTitle;
        color = m_clrText;
    } else if (!m_strTooltip.IsEmpty()) {
        strText = m_strTooltip;
        color = m_clrTooltip;
    } else {
        return;
    }
    // The title in the native edit's own font: a field looks the same typed in or not, and a
    // title in the smaller title font would read as the tip. The tip keeps the title font.
    std::unique_ptr<Gdiplus::Font> pFont;
    if (!m_strTitle.IsEmpty()) {
        CreateEditFont();
        const HFONT hFont = GetEditFont();
        if (hFont != nullptr) pFont = std::make_unique<Gdiplus::Font>(hdc, hFont);
        // GDI+ refuses fonts that are not TrueType; the title font then takes over below.
        if (pFont != nullptr && pFont->GetLastStatus() != Gdiplus::Ok) pFont.reset();
    }
    if (pFont == nullptr) pFont = DuiButtonFace::CreateTitleFont(m_strFont, m_nFontWidth, m_nFontStyle);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    if (m_bMultiLine) {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    } else {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    if (!m_bMultiLine) {
        // One line shows only what its width holds: a longer text ends in "…".
        Gdiplus::StringFormat measureFormat;
        DuiButtonFace::InitTitleFormat(measureFormat);
        CSize sizeShown;
        strText = DuiButtonFace::FitTitle(*pFont, measureFormat, strText, m_rcText.Width(), sizeShown);
    }
    DuiButtonFace::CountLaidOut(strText.GetLength());
    // Starts 2 pixels below m_rcText and loses them in height, which is also the rectangle
    // NativeEditRect gives a multi-line window.
    const Gdiplus::RectF rcLayout(static_cast<Gdiplus::REAL>(m_rcText.left), static_cast<Gdiplus::REAL>(m_rcText.top + 2),
                                  static_cast<Gdiplus::REAL>(m_rcText.Width()),
                                  static_cast<Gdiplus::REAL>(m_rcText.Height() - 2));
    Gdiplus::SolidBrush brush(color);
    graphics.DrawString(strText, strText.GetLength(), pFont.get(), rcLayout, &format, &brush);
}

// ---- Looks -------------------------------------------------------------------------------------

void CDuiEditBase::SetLook(int nSmallImageState, int nEditState)
{
    m_nSmallImageState = nSmallImageState;
    m_nEditState = nEditState;
}

BOOL CDuiEditBase::LookChanged(const LookSnapshot& before) const
{
    return (before.nSmallImageState != m_nSmallImageState || before.nEditState != m_nEditState) ? TRUE : FALSE;
}

BOOL CDuiEditBase::RepaintIfChanged(const LookSnapshot& before)
{
    // The mouse handlers take a snapshot with TakeLook, change the look and end here, so their
    // TRUE means the face changed, not that the event was used up.
    if (!LookChanged(before)) return FALSE;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiEditBase::IsHoverChanged(CPoint point)
{
    // A pressed button stays pressed whatever the pointer does, so hovering changes nothing.
    if (m_nSmallImageState == SMALL_DOWN) return FALSE;
    const BOOL bOver = PtInSmallImage(point);
    return ((bOver && m_nSmallImageState == SMALL_NORMAL) || (!bOver && m_nSmallImageState != SMALL_NORMAL)) ? TRUE
                                                                                                            : FALSE;
}

// ---- Mouse -------------------------------------------------------------------------------------

BOOL CDuiEditBase::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    const LookSnapshot before = TakeLook();
    if (m_rc.PtInRect(point)) {
        m_nEditState = EDIT_HOVER;
        // SMALL_DOWN is also the look of a focused edit and must survive pointer moves; only a
        // button that is not down switches between hover and normal.
        if (m_nSmallImageState != SMALL_DOWN) m_nSmallImageState = PtInSmallImage(point) ? SMALL_HOVER : SMALL_NORMAL;
    } else if (m_nSmallImageState != SMALL_DOWN) {
        SetLook(SMALL_NORMAL, EDIT_NORMAL);
    }
    return RepaintIfChanged(before);
}

BOOL CDuiEditBase::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    const LookSnapshot before = TakeLook();
    if (!m_rc.PtInRect(point)) {
        SetLook(SMALL_NORMAL, EDIT_NORMAL);
    } else if (PtInSmallImage(point)) {
        if (m_bSmallImageClickable) {
            // Each press toggles: the first sets m_bEditing and SMALL_DOWN, the next clears it and
            // goes back to hover. The switch comes before the notification, so a handler called
            // from it finds the new state.
            m_bEditing = !m_bEditing;
            m_nSmallImageState = m_bEditing ? SMALL_DOWN : SMALL_HOVER;
            NotifySmallImagePress();
            HideEditWnd();
        }
    } else {
        if (m_bEditing) {
            m_bEditing = FALSE;
            m_nSmallImageState = SMALL_HOVER;
        }
        ShowEditWnd();
    }
    return RepaintIfChanged(before);
}

BOOL CDuiEditBase::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    const LookSnapshot before = TakeLook();
    if (m_rc.PtInRect(point)) {
        m_nEditState = EDIT_HOVER;
        if (PtInSmallImage(point)) {
            if (m_bSmallImageClickable) {
                m_nSmallImageState = m_bEditing ? SMALL_DOWN : SMALL_HOVER;
                NotifyParent(GetID(), WHERE_SMALL_IMAGE, WHAT_RELEASE);
            }
        } else {
            m_nSmallImageState = m_bEditing ? SMALL_DOWN : SMALL_NORMAL;
            NotifyParent(GetID(), WHERE_TEXT, WHAT_RELEASE);
        }
    } else if (!m_bEditing) {
        // Reached only when not editing: an edit in use keeps its look when the button is released
        // outside.
        SetLook(SMALL_NORMAL, EDIT_NORMAL);
    }
    return RepaintIfChanged(before);
}

// ---- Focus, keys, disabling --------------------------------------------------------------------

BOOL CDuiEditBase::OnFocusChange(BOOL bFocus)
{
    CControlBaseFont::OnFocusChange(bFocus);
    const LookSnapshot before = TakeLook();
    BOOL bTextChanged = FALSE;
    if (bFocus) {
        m_bEditing = TRUE;
        SetLook(SMALL_DOWN, EDIT_EDITING);
        ShowEditWnd();
    } else {
        m_bEditing = FALSE;
        SetLook(SMALL_NORMAL, EDIT_NORMAL);
        // Both values are taken before the next calls: KeepShownPicture may copy the typed text
        // into m_strTitle, and HideEditWnd does so and hides the window. Afterwards neither change
        // could be seen.
        const CString strShown = m_strTitle;
        const BOOL bWasShown = HasNativeWindow() && m_pEdit->IsWindowVisible();
        // Must come before HideEditWnd, as it copies the pixels of a window that is still visible.
        KeepShownPicture();
        HideEditWnd();
        // What was typed is drawn from now on, also when the look and the title stay as they
        // were: the pointer leaving the field has already given it the normal look, a handler
        // reading the text has already copied it, and the hidden window uncovers a picture the
        // host may have drawn before the typing.
        bTextChanged = (m_strTitle != strShown || bWasShown) ? TRUE : FALSE;
    }
    if (!LookChanged(before) && !bTextChanged) return FALSE;
    InvalidateRect(&m_rc, TRUE);
    return TRUE;
}

BOOL CDuiEditBase::OnKeyDown(UINT nChar, UINT, UINT nModifier)
{
    // Only the edit being typed in takes Enter: a dialog offers keys to every control in turn,
    // and a hidden window left from earlier editing would swallow the key of another edit.
    if (nChar != VK_RETURN || !HasNativeWindow() || !m_pEdit->IsWindowVisible()) return FALSE;
    // The answer below depends on "wantreturn" alone, not on what the edit did with this
    // character.
    m_pEdit->SendMessage(WM_CHAR, VK_RETURN, static_cast<LPARAM>(nModifier));
    return m_bWantReturn;
}

void CDuiEditBase::SetDisableState(BOOL bIsDisable)
{
    bIsDisable = Normalize(bIsDisable);
    // Repeating a state must not reset the look or delete the window, so it ends here.
    if (bIsDisable == Normalize(m_bIsDisable)) return;
    m_bIsDisable = bIsDisable;
    if (m_bIsDisable) {
        SetLook(SMALL_DISABLED, EDIT_DISABLED);
        // Saves the typed text in the title, which is what the disabled control draws.
        DeleteEditWnd();
    } else {
        SetLook(m_bEditing ? SMALL_DOWN : SMALL_NORMAL, m_bEditing ? EDIT_EDITING : EDIT_NORMAL);
    }
    InvalidateRect(&m_rc, TRUE);
}

// ---- The native edit ---------------------------------------------------------------------------

void CDuiEditBase::ShowNativeWindow(BOOL bShow)
{
    if (bShow)
        ShowEditWnd();
    else
        HideEditWnd();
}

BOOL CDuiEditBase::HasNativeWindow() const
{
    // The object can outlive its window: when the host is destroyed its child windows go too, and
    // m_pEdit then points to a CEdit without one.
    return (m_pEdit != nullptr && ::IsWindow(m_pEdit->GetSafeHwnd())) ? TRUE : FALSE;
}

void CDuiEditBase::CopyNativeText()
{
    // Without a window m_strTitle already holds the text and is left alone.
    if (HasNativeWindow()) m_pEdit->GetWindowText(m_strTitle);
}

CString CDuiEditBase::GetCurrentText()
{
    CopyNativeText();
    return m_strTitle;
}

void CDuiEditBase::SetTitleText(const CString& strTitle)
{
    m_strTitle = strTitle;
    if (!HasNativeWindow()) return;
    m_pEdit->SetWindowText(m_strTitle);
    // The caret after the last character, scrolled into view.
    m_pEdit->SendMessage(EM_SETSEL, static_cast<WPARAM>(m_strTitle.GetLength()), -1);
    m_pEdit->SendMessage(EM_SCROLLCARET);
}

void CDuiEditBase::ShowEditWnd()
{
    if (m_bReadOnly || m_bIsDisable) return;
    // A window kept from earlier is reused with its text; SetTitleText has kept that in step while
    // it was hidden.
    if (HasNativeWindow()) {
        m_pEdit->ShowWindow(SW_SHOWNORMAL);
    } else if (!CreateNativeEdit()) {
        return;
    }
    m_pEdit->ShowScrollBar(SB_VERT, m_bVScroll);
    m_pEdit->ShowScrollBar(SB_HORZ, m_bHScroll);
    m_pEdit->EnableWindow(TRUE);
    m_pEdit->SetReadOnly(FALSE);
    // Last, since a disabled window cannot take the keyboard focus.
    m_pEdit->SetFocus();
}

void CDuiEditBase::HideEditWnd()
{
    if (m_pEdit == nullptr) return;
    TestMainThread();
    // The text is fetched, but the window is kept so the next ShowEditWnd can reuse it.
    CopyNativeText();
    if (HasNativeWindow()) m_pEdit->ShowWindow(SW_HIDE);
}

void CDuiEditBase::DeleteEditWnd()
{
    if (m_pEdit == nullptr) return;
    TestMainThread();
    // The text must be read before DestroyWindow, as it goes with the window.
    CopyNativeText();
    if (HasNativeWindow()) m_pEdit->DestroyWindow();
    m_pEdit.reset();
}

BOOL CDuiEditBase::CreateNativeEdit()
{
    TestMainThread();
    m_pEdit.reset();  // an object whose window went with its host
    HWND hHost = GetHostHWnd();
    if (hHost == nullptr) hHost = m_hWnd;
    if (!::IsWindow(hHost)) return FALSE;

    // Held locally until Create succeeds: on failure the object is freed and m_pEdit stays null,
    // so HasNativeWindow says FALSE.
    std::unique_ptr<CEdit> pEdit(m_bHasBackColor
                                     ? NewColorEdit(RGB(m_clrBack.GetR(), m_clrBack.GetG(), m_clrBack.GetB()))
                                     : new (std::nothrow) CTextColorEdit);
    if (pEdit == nullptr || !pEdit->Create(NativeEditStyle(), NativeEditRect(), CWnd::FromHandle(hHost), m_uID))
        return FALSE;
    m_pEdit = std::move(pEdit);
    ApplyNativeTextColor();

    CreateEditFont();
    // WM_SETFONT does not hand over the font: the window only uses it, so m_pEditFont has to live
    // as long as the window shows it.
    m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetEditFont()), TRUE);
    m_pEdit->SetWindowText(m_strTitle);
    if (m_bPassword) m_pEdit->SetPasswordChar(L'*');
    if (m_nMaxChar > 0) m_pEdit->LimitText(m_nMaxChar);
    m_pEdit->SendMessage(EM_SETSEL, static_cast<WPARAM>(m_strTitle.GetLength()), -1);
    m_pEdit->SendMessage(EM_SCROLLCARET);
    return TRUE;
}

// The typed text in the colour the control draws its title in.
void CDuiEditBase::ApplyNativeTextColor()
{
    if (auto* pEdit = dynamic_cast<CTextColorEdit*>(m_pEdit.get()))
        pEdit->SetTextColor(RGB(m_clrText.GetR(), m_clrText.GetG(), m_clrText.GetB()));
}

CRect CDuiEditBase::NativeEditRect()
{
    CRect rc = m_rcText;
    if (m_bMultiLine) {
        rc.top = m_rcText.top + 2;
    } else {
        // With m_rc 30 high and its top at 0, m_rcText.top is 4 and this gives 4 + (30 - 24) / 2 =
        // 7. Only the top moves; the bottom stays that of m_rcText.
        rc.top = m_rcText.top + (m_rc.Height() - kNativeLineHeight) / 2;
        if (m_nFontWidth > kDefaultFontSize) rc.top -= 1;
    }
    // Inside a scrolled panel the control is seen shifted by the scroll: so is the window.
    if (CControlBase* pParent = AsControl(m_pParent)) {
        CPoint point = rc.TopLeft();
        pParent->AdjustMousePoint(point);
        // The shift AdjustMousePoint applies to a mouse point, with its sign turned: if it adds 50
        // to y, the window moves up by 50.
        rc.OffsetRect(rc.TopLeft() - point);
    }
    return rc;
}

DWORD CDuiEditBase::NativeEditStyle() const
{
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The bars from the start: an edit keeps its bars' thumbs in step only with the styles it
    // was made with, not with a bar shown later.
    if (m_bVScroll) dwStyle |= WS_VSCROLL;
    if (m_bHScroll) dwStyle |= WS_HSCROLL;
    if (m_bMultiLine) dwStyle |= ES_MULTILINE;
    if (m_bWantReturn) dwStyle |= ES_WANTRETURN;
    // Without this style a single-line edit accepts only as much text as fits its width.
    if (m_bAutoHScroll) dwStyle |= ES_AUTOHSCROLL;
    if (m_bAutoVScroll) dwStyle |= ES_AUTOVSCROLL;
    if (m_bNumber) dwStyle |= ES_NUMBER;
    return dwStyle;
}

void CDuiEditBase::OnFontChanged()
{
    // No font yet means nothing to replace: the next CreateEditFont reads the new values anyway.
    if (m_pEditFont == nullptr) return;
    // The old font stays alive until the native edit has let go of it.
    const std::shared_ptr<CFont> pFontOld = std::move(m_pEditFont);
    m_pEditFont.reset();
    if (!HasNativeWindow()) return;
    CreateEditFont();
    m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetEditFont()), TRUE);
    // A single-line window sits one pixel higher for a larger font.
    const CRect rcNative = NativeEditRect();
    m_pEdit->MoveWindow(&rcNative);
}

void CDuiEditBase::CreateEditFont()
{
    if (m_pEditFont != nullptr) return;
    // Integer arithmetic: size 12 gives 18; size 16 gives 24, less 2 below, so 22. A positive
    // lfHeight is the cell height, not the character height.
    int nHeight = m_nFontWidth * 18 / 12;
    if (m_nFontWidth > kDefaultFontSize) nHeight -= 2;
    LOGFONTW logFont = {};
    logFont.lfHeight = nHeight;
    // The style is a bit set: 3 is bold and italic, 12 is underlined and struck out.
    logFont.lfWeight = (m_nFontStyle & 1) ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = (m_nFontStyle & 2) ? TRUE : FALSE;
    logFont.lfUnderline = (m_nFontStyle & 4) ? TRUE : FALSE;
    logFont.lfStrikeOut = (m_nFontStyle & 8) ? TRUE : FALSE;
    logFont.lfCharSet = kGb2312Charset;
    logFont.lfPitchAndFamily = FF_SWISS;
    // Copies at most LF_FACESIZE - 1 characters plus the null, so a longer face name is cut to 31.
    lstrcpynW(logFont.lfFaceName, m_strFont, LF_FACESIZE);
    m_pEditFont = DuiShareGdiFont(logFont);
}
