// The font-bearing control base: title, font, alignment and the strip image from skin names,
// files and program resources.
#include <gtest/gtest.h>

#include "ControlBaseFont.h"
#include "ControlTestKit.h"
#include "DuiDraw.h"
#include "DuiXmlDocument.h"

using namespace ControlTest;

namespace {

class FontControl : public CControlBaseFont {
public:
    explicit FontControl(CDuiObject* pParent) : CControlBaseFont(nullptr, pParent) {}
    FontControl(CDuiObject* pParent, const CString& strTitle, const CString& strFont)
        : CControlBaseFont(nullptr, pParent, 5u, CRect(0, 0, 10, 10), strTitle, TRUE, FALSE, TRUE, strFont, 9, 2)
    {
    }
    // Left empty because the tests here look at stored values and recorded repaint requests, not
    // at pixels.
    void DrawControl(CDC&, CRect) override {}
};

// The element has to be named "c". A failed parse leaves only this helper, as a fatal check
// returns from the function it stands in, and the calling test carries on.
void LoadXml(CControlBase& control, LPCWSTR lpszXml)
{
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(lpszXml, DUIXML_PARSE_FILE)) << lpszXml;
    control.LoadXmlNode(doc.GetChild(L"c"), TRUE);
}

// A copy of the test program that carries picture resources: 101 a PNG strip of four 20 x 20
// frames, 102 only as a BMP strip of four 10 x 10 frames.
class PictureModule {
public:
    PictureModule()
    {
        WCHAR szSelf[MAX_PATH];
        ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
        m_path = m_folder / L"pictures.dll";
        ::CopyFileW(szSelf, m_path.c_str(), FALSE);
        // TRUE discards the resources the copied program already had, so the lookups can find
        // nothing but the two added below.
        HANDLE hUpdate = ::BeginUpdateResourceW(m_path.c_str(), TRUE);
        // Leaves the handle null, which the test checks before it uses the module.
        if (hUpdate == nullptr) return;
        std::vector<BYTE> png = EncodeStrip(StripColors(), 20, 20, L"image/png");
        std::vector<BYTE> bmp = EncodeStrip(StripColors(), 10, 10, L"image/bmp");
        const WORD wLang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
        ::UpdateResourceW(hUpdate, L"PNG", MAKEINTRESOURCEW(101), wLang, png.data(), static_cast<DWORD>(png.size()));
        ::UpdateResourceW(hUpdate, L"BMP", MAKEINTRESOURCEW(102), wLang, bmp.data(), static_cast<DWORD>(bmp.size()));
        // The additions reach the file only when the update is ended with FALSE, so loading must
        // come after it. Loading as a data file gives access to the resources without running the
        // copied program's code.
        if (::EndUpdateResourceW(hUpdate, FALSE))
            m_hModule = ::LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    // The module is released in the body, before the members are destroyed. That order matters
    // because a file that is still mapped cannot be deleted along with its folder.
    ~PictureModule()
    {
        if (m_hModule != nullptr) ::FreeLibrary(m_hModule);
    }
    HMODULE Get() const { return m_hModule; }

private:
    VxTest::ScratchFolder m_folder;
    std::wstring m_path;
    HMODULE m_hModule = nullptr;  // owned
};

// The framework reading the test skin, for the whole suite.
class ControlBaseFontSkin : public testing::Test {
protected:
    // One skin serves all tests of the suite, so a test that changed it would affect those after
    // it.
    static void SetUpTestSuite() { s_pSkin = new TestSkin; }
    static void TearDownTestSuite()
    {
        delete s_pSkin;
        s_pSkin = nullptr;
    }

    // A new dialog for each test, so the counts of recorded updates start at 0.
    FakeDialog dialog;

    static TestSkin* s_pSkin;  // owned
};
TestSkin* ControlBaseFontSkin::s_pSkin = nullptr;

// ---- The strip image -----------------------------------------------------------------------------

TEST_F(ControlBaseFontSkin, StripFramesAreMeasuredWithTheCountKnownAtLoadTime)
{
    struct Case {
        LPCWSTR lpszXml;
        CSize sizeFrame;
        int nCount;
    };
    // The strip is 80 x 20, and a frame's width is 80 divided by the count in force when the image
    // loads: 80 / 4 = 20 by default, 80 / 2 = 40 with a count of 2. Attributes apply in written
    // order, so a count of 3 after the image changes the count but leaves the frame at 20.
    const Case cases[] = {
        {L"<c image='skins\\strip.png'/>", {20, 20}, 4},
        {L"<c image='skins\\strip.png' img-count='3'/>", {20, 20}, 3},  // too late for the frames
        {L"<c img-count='2' image='skins\\strip.png'/>", {40, 20}, 2},
        {L"<c img-count='0' image='skins\\strip.png'/>", {80, 20}, 1},  // below 1 counts as 1
        {L"<c img-count='-5' image='skins\\strip.png'/>", {80, 20}, 1},
        {L"<c image='skin:IMG_STRIP'/>", {20, 20}, 4},
        {L"<c skin='IMG_STRIP'/>", {20, 20}, 4},
    };
    for (const Case& c : cases) {
        FontControl control(nullptr);
        LoadXml(control, c.lpszXml);
        // Fatal, since the next line dereferences the image.
        ASSERT_NE(nullptr, control.GetImage()) << c.lpszXml;
        EXPECT_EQ(80u, control.GetImage()->GetWidth()) << c.lpszXml;
        EXPECT_EQ(c.sizeFrame, control.GetImageFrameSize()) << c.lpszXml;
        EXPECT_EQ(c.nCount, control.GetImageCount()) << c.lpszXml;
    }
}

TEST_F(ControlBaseFontSkin, AFailedLookupKeepsTheImageAFailedLoadDropsIt)
{
    FontControl control(nullptr);
    EXPECT_EQ(S_FALSE, control.SetAttribute(L"image", L"skins\\strip.png", TRUE));
    EXPECT_EQ(S_OK, control.SetAttribute(L"skin", L"IMG_STRIP", FALSE));
    // Kept to compare identity: after the failed lookups the control must still hold this same
    // object, not an equal one loaded again.
    Gdiplus::Image* pImage = control.GetImage();
    ASSERT_NE(nullptr, pImage);

    EXPECT_EQ(E_FAIL, control.SetAttribute(L"image", L"skin:IMG_NONE", TRUE));
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"skin", L"IMG_NONE", TRUE));
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"image", L"", TRUE));
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"skin", L"", TRUE));
    EXPECT_EQ(pImage, control.GetImage());

    // This value does name a file path, so the old image is given up before the load is known to
    // fail. An empty value or an unknown skin name stops earlier and changes nothing.
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"image", L"skins\\missing.png", TRUE));
    EXPECT_EQ(nullptr, control.GetImage());
    // Puts an image back, so that the null check after the next failure has something to disprove.
    EXPECT_TRUE(control.SetImage(L"skins\\strip.png"));
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"image", L"skins\\junk.png", TRUE));  // bytes that are no picture
    EXPECT_EQ(nullptr, control.GetImage());
}

TEST_F(ControlBaseFontSkin, ResourceImagesArePngElseBmp)
{
    PictureModule module;
    ASSERT_NE(nullptr, module.Get()) << "the picture module could not be written";
    SetDrawResourceModule(module.Get());
    struct Case {
        LPCWSTR lpszValue;
        HRESULT hr;
        CSize sizeFrame;
    };
    // 101 is found as PNG, 80 / 4 = 20 wide. 102 exists only as BMP, 40 / 4 = 10 wide, so it is
    // reached only through the second lookup. 999 has no resource, and "abc" is no number.
    const Case cases[] = {
        {L"101", S_FALSE, {20, 20}},
        {L"102", S_FALSE, {10, 10}},
        {L"999", E_FAIL, {0, 0}},
        {L"abc", E_FAIL, {0, 0}},
    };
    for (const Case& c : cases) {
        FontControl control(nullptr);
        EXPECT_EQ(c.hr, control.SetAttribute(L"image", c.lpszValue, TRUE)) << c.lpszValue;
        // S_FALSE counts as success here; comparing with S_OK would send the good rows into the
        // other branch.
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(c.sizeFrame, control.GetImageFrameSize()) << c.lpszValue;
        } else {
            EXPECT_EQ(nullptr, control.GetImage()) << c.lpszValue;
        }
    }
    // Must run before the module object goes out of scope, otherwise later resource lookups would
    // use a handle that has been freed.
    SetDrawResourceModule(nullptr);
}

TEST_F(ControlBaseFontSkin, ALoadedImageAsksForARepaintWhenVisible)
{
    FontControl* pControl = dialog.Add<FontControl>();
    ASSERT_TRUE(pControl->SetImageFromValue(L"skins\\strip.png"));
    ASSERT_EQ(1u, dialog.updates.size());
    EXPECT_TRUE(dialog.updates[0].bRebuild);
    pControl->SetVisibleState(FALSE);
    // The load itself still succeeds; only the request is left out, so the count stays at 1.
    ASSERT_TRUE(pControl->SetImageFromValue(L"skins\\strip.png"));
    EXPECT_EQ(1u, dialog.updates.size());
}

// ---- Title, font, alignment ----------------------------------------------------------------------

TEST_F(ControlBaseFontSkin, TitlesExpandStringReferencesAndSetTitleAlwaysRepaints)
{
    FontControl* pControl = dialog.Add<FontControl>();
    // A known name in brackets is replaced by its string, an unknown one stays as written with its
    // brackets. Setting the attribute asks for no repaint even with FALSE as last argument.
    EXPECT_EQ(S_FALSE, pControl->SetAttribute(L"title", L"[APP_NAME] 软件管家 [NOPE]", FALSE));
    EXPECT_EQ(CString(L"Vexanor 软件管家 [NOPE]"), pControl->GetTitle());
    EXPECT_TRUE(dialog.updates.empty());
    pControl->SetTitle(L"x");
    // The same title again still counts as a request, in contrast to the font and alignment
    // setters.
    pControl->SetTitle(L"x");
    EXPECT_EQ(2u, dialog.updates.size());
    // Stores the text without a request, so the caller has to see to the repaint.
    pControl->SetTitleText(L"y");
    EXPECT_EQ(2u, dialog.updates.size());
    EXPECT_EQ(CString(L"y"), pControl->GetTitle());
}

TEST_F(ControlBaseFontSkin, FontsComeFromTheFontTableOrSingleAttributes)
{
    FontControl control(nullptr);
    EXPECT_EQ(DuiSystem::GetDefaultFont(L""), control.GetFontFace());
    EXPECT_EQ(12, control.GetFontSize());
    EXPECT_EQ(0, control.GetFontStyle());

    // One table entry sets face, size and style together; the failed lookups that follow leave all
    // of that in place.
    EXPECT_EQ(S_FALSE, control.SetAttribute(L"font", L"font.big", TRUE));
    EXPECT_EQ(CString(L"Arial"), control.GetFontFace());
    EXPECT_EQ(16, control.GetFontSize());
    EXPECT_EQ(1, control.GetFontStyle());
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"font", L"font.none", TRUE));
    EXPECT_EQ(E_FAIL, control.SetAttribute(L"font", L"", TRUE));
    EXPECT_EQ(16, control.GetFontSize());

    EXPECT_EQ(S_FALSE, control.SetAttribute(L"fontname", L"No Such Face", TRUE));
    EXPECT_EQ(CString(L"No Such Face"), control.GetFontFace());  // stored as written
    // Despite its name this attribute sets the font size.
    EXPECT_EQ(S_FALSE, control.SetAttribute(L"fontwidth", L"14", TRUE));
    EXPECT_EQ(14, control.GetFontSize());

    // An empty face in the code constructor resolves to the default face, while size 9 and style 2
    // are taken as given. The image count is 4 even without an image.
    FontControl coded(nullptr, L"caption", L"");
    EXPECT_EQ(CString(L"caption"), coded.GetTitle());
    EXPECT_EQ(DuiSystem::GetDefaultFont(L""), coded.GetFontFace());
    EXPECT_EQ(9, coded.GetFontSize());
    EXPECT_EQ(2, coded.GetFontStyle());
    EXPECT_EQ(4, coded.GetImageCount());
}

TEST_F(ControlBaseFontSkin, SetFontResolvesTheFaceAndRepaintsOnChangesOnly)
{
    FontControl* pControl = dialog.Add<FontControl>();
    pControl->SetFont(L"Arial", 12, 0);
    EXPECT_EQ(1u, dialog.updates.size());
    pControl->SetFont(L"Arial", 12, 0);
    EXPECT_EQ(1u, dialog.updates.size());
    // A change of style alone is enough for a request, and a call makes one request however many
    // of the three values differ.
    pControl->SetFont(L"Arial", 12, 4);
    EXPECT_EQ(2u, dialog.updates.size());
    // The empty face is resolved to the default, which differs from Arial, hence the third
    // request.
    pControl->SetFont(L"", 12, 4);
    EXPECT_EQ(DuiSystem::GetDefaultFont(L""), pControl->GetFontFace());
    EXPECT_EQ(3u, dialog.updates.size());
}

TEST_F(ControlBaseFontSkin, AlignmentWordsAreExactAndSettersRepaintOnChangesOnly)
{
    struct Case {
        LPCWSTR lpszName, lpszValue;
        HRESULT hr;
        UINT uHAlign, uVAlign;
    };
    // Each word sets only its own axis, and the other must still read 0. The vertical middle is
    // called "middle", so "center" fails there.
    const Case cases[] = {
        {L"align", L"left", S_OK, 0, 0},          {L"align", L"center", S_OK, 0x4000, 0},
        {L"align", L"right", S_OK, 0x8000, 0},    {L"align", L"Center", E_FAIL, 0, 0},
        {L"align", L"", E_FAIL, 0, 0},            {L"valign", L"top", S_OK, 0, 0},
        {L"valign", L"middle", S_OK, 0, 0x1000}, {L"valign", L"bottom", S_OK, 0, 0x2000},
        {L"valign", L"center", E_FAIL, 0, 0},
    };
    for (const Case& c : cases) {
        FontControl control(nullptr);
        EXPECT_EQ(c.hr, control.SetAttribute(c.lpszName, c.lpszValue, TRUE)) << c.lpszName << "=" << c.lpszValue;
        EXPECT_EQ(c.uHAlign, control.GetHAlign()) << c.lpszValue;
        EXPECT_EQ(c.uVAlign, control.GetVAlign()) << c.lpszValue;
    }

    FontControl* pControl = dialog.Add<FontControl>();
    // Equal to the initial state, so nothing is requested.
    pControl->SetAlign(0, 0);
    EXPECT_TRUE(dialog.updates.empty());
    pControl->SetHAlign(DUI_HALIGN_RIGHT);
    pControl->SetVAlign(DUI_VALIGN_BOTTOM);
    pControl->SetVAlign(DUI_VALIGN_BOTTOM);
    EXPECT_EQ(2u, dialog.updates.size());
    EXPECT_EQ(UINT(DUI_HALIGN_RIGHT), pControl->GetHAlign());
    EXPECT_EQ(UINT(DUI_VALIGN_BOTTOM), pControl->GetVAlign());
}

TEST(ControlBaseFont, AlignmentValuesToDrawTextFlags)
{
    struct Case {
        UINT uValue, uHFlags, uVFlags;
    };
    // Values are compared whole, not bit by bit: 0xC000 contains both the centre and the right
    // value yet gives no flag. A value of the other axis also gives 0.
    const Case cases[] = {
        {0, 0, 0}, {0x4000, DT_CENTER, 0}, {0x8000, DT_RIGHT, 0}, {0x1000, 0, DT_VCENTER}, {0x2000, 0, DT_BOTTOM},
        {0xC000, 0, 0}, {7, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.uHFlags, CControlBaseFont::GetHAlignFlags(c.uValue)) << c.uValue;
        EXPECT_EQ(c.uVFlags, CControlBaseFont::GetVAlignFlags(c.uValue)) << c.uValue;
    }
}

TEST(ControlBaseFont, HandlersGiveTitlesOnlyToControlsThatCarryOne)
{
    RecordingHandler handler;
    TestControl panel(nullptr, L"div");
    TestControl* pPlain = panel.AddChild();
    pPlain->SetName(L"plain");
    auto* pTitled = new FontControl(&panel);
    pTitled->SetName(L"titled");
    panel.AddControl(pTitled);
    panel.SetDuiHandler(&handler);

    handler.SetTitle(L"plain", L"x");
    EXPECT_EQ(CString(), handler.GetTitle(L"plain"));
    handler.SetTitle(L"titled", L"x");
    EXPECT_EQ(CString(L"x"), handler.GetTitle(L"titled"));
    // A missing control and one without a title both answer with an empty string, so callers
    // cannot tell the two apart.
    EXPECT_EQ(CString(), handler.GetTitle(L"missing"));
}

}  // namespace
