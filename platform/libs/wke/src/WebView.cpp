/*
 * Turns wke calls into page loads, pixels and handler notices. Load functions meet in Load, which
 * fetches or takes the HTML, has ShowDocument parse and lay it out, then notifies the client and
 * runs the page's scripts. Clicks and scripts can start further loads from inside these steps, so
 * state is settled before handlers or scripts run. Changes raise m_dirty; Paint renders through
 * one canvas shared by the views and lowers it again.
 */
#include "WebView.h"

#include <algorithm>
#include <cstring>

#include "PageFetch.h"
#include "Script.h"

namespace {

constexpr size_t kCallLogLines = 4000;  // a view ticked every 30 ms would otherwise grow without end
// Red and blue are equal on purpose: COLORREF keeps red in the low byte and a 32-bit DIB pixel
// keeps blue there, so only a symmetric value (0x00010001) compares equal in both layouts.
constexpr COLORREF kTransparentKey = RGB(1, 0, 1);  // where a transparent page paints nothing
constexpr int kWheelStep = 40;  // page pixels per wheel notch

// Passing -1 makes the returned length count the terminator: "ab" gives 3, so the string holds 2
// characters and the terminator lands on its own closing null. Null, empty and failed conversions
// all give an empty string.
std::wstring Widen(const char* text)
{
    if (!text) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
    return wide;
}

// The explicit size leaves the terminator out of the count, unlike Widen, so the length is used as
// it is. Empty text gives 0 and skips the second call.
std::string Utf8(const std::wstring& text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(length, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// Puts a space before each value, so the result can be appended directly to a call's number:
// Args({3, 4}) gives " 3 4".
std::wstring Args(std::initializer_list<long long> values)
{
    std::wstring line;
    for (long long value : values) line += L" " + std::to_wstring(value);
    return line;
}

// Keeps the first 80 characters and turns line breaks into spaces, so that one call stays one line
// of the log.
std::wstring Shortened(const std::wstring& text)
{
    std::wstring line = text.substr(0, 80);
    std::replace(line.begin(), line.end(), L'\n', L' ');
    std::replace(line.begin(), line.end(), L'\r', L' ');
    return line;
}

}  // namespace

WebView::WebView() = default;

WebView::~WebView() = default;

namespace {

// The canvas every page is drawn on, on the UI thread like every call of the library.
struct SharedCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;

    // At least that large: a canvas that grows keeps the largest size asked for.
    bool Hold(int atLeastWidth, int atLeastHeight)
    {
        if (dc && width >= atLeastWidth && height >= atLeastHeight) return true;
        if (!dc) dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
        // Each side grows on its own: an 800x600 canvas asked for 300x900 becomes 800x900.
        const int newWidth = std::max(width, atLeastWidth), newHeight = std::max(height, atLeastHeight);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = newWidth;
        // A negative height makes the rows run top-down, the order in which Paint copies them.
        info.bmiHeader.biHeight = -newHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* newBits = nullptr;
        HBITMAP newBitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &newBits, nullptr, 0);
        // The old bitmap is still selected and the fields are unchanged, so a failure here leaves
        // the previous canvas usable.
        if (!newBitmap) return false;
        HGDIOBJ previous = SelectObject(dc, newBitmap);
        // Only the first bitmap replaced is the DC's own; Free must put that one back before it
        // deletes the DC.
        if (!oldBitmap) oldBitmap = previous;
        // Comes after SelectObject because a bitmap cannot be deleted while a DC holds it.
        if (bitmap) DeleteObject(bitmap);
        bitmap = newBitmap;
        bits = newBits;
        width = newWidth;
        height = newHeight;
        return true;
    }
    // Does nothing on a canvas that was never made, and resets every field so that a later Hold
    // can start afresh.
    void Free()
    {
        if (dc) {
            SelectObject(dc, oldBitmap);
            DeleteDC(dc);
        }
        if (bitmap) DeleteObject(bitmap);
        *this = SharedCanvas();
    }
};

SharedCanvas g_canvas;

}  // namespace

void WebView::FreeSharedCanvas() { g_canvas.Free(); }

void WebView::Log(const std::wstring& line)
{
    m_callLog.push_back(line);
    if (m_callLog.size() > kCallLogLines) m_callLog.pop_front();
}

// The text is rebuilt on each call, so the returned pointer holds until the next call or the end
// of the view.
const wchar_t* WebView::CallLogText()
{
    m_callLogText.clear();
    for (const std::wstring& line : m_callLog) m_callLogText += line + L"\n";
    return m_callLogText.c_str();
}

void WebView::destroy()
{
    Log(L"0");
    // Deletes this object, so no member may be touched after it; that is why the log line comes
    // first.
    WkeLibrary::DestroyView(this);
}

void WebView::setName(const char* name)
{
    Log(L"2");
    m_name = name ? name : "";
}

void WebView::setTransparent(bool transparent)
{
    Log(L"4" + Args({transparent}));
    m_transparent = transparent;
    m_dirty = true;
}

void WebView::loadURL(const wchar_t* url)
{
    Log(L"5 " + Shortened(url ? url : L""));
    Load(Source::Url, url ? url : L"", true);
}

void WebView::loadURLUtf8(const char* url)
{
    Log(L"6 " + Shortened(Widen(url)));
    Load(Source::Url, Widen(url), true);
}

// HTML passed in directly gets no history entry, as there is no address to go back to.
void WebView::loadHTML(const wchar_t* html)
{
    Log(L"7 " + Shortened(html ? html : L""));
    Load(Source::Html, html ? html : L"", false);
}

void WebView::loadHTMLUtf8(const char* html)
{
    Log(L"8 " + Shortened(Widen(html)));
    Load(Source::Html, Widen(html), false);
}

void WebView::loadFile(const wchar_t* path)
{
    Log(L"9 " + Shortened(path ? path : L""));
    Load(Source::File, path ? path : L"", true);
}

void WebView::loadFileUtf8(const char* path)
{
    Log(L"10 " + Shortened(Widen(path)));
    Load(Source::File, Widen(path), true);
}

// The interface declares this query const, hence the cast to write the log. After
// DelayLoadComplete(2) two calls answer false, and the third answers m_loaded.
bool WebView::isLoadComplete() const
{
    const_cast<WebView*>(this)->Log(L"11");
    if (m_loadCompletePollsLeft > 0) {
        --m_loadCompletePollsLeft;
        return false;
    }
    return m_loaded;
}

void WebView::reload()
{
    Log(L"14");
    // Loads the current entry again without adding one. Pages given as HTML are not in the
    // history, so with one on show this returns to the last entry loaded by address.
    if (!m_history.empty()) Load(Source::Url, m_history[m_historyIndex], false);
}

void WebView::stopLoading() { Log(L"15"); }  // loads finish inside the call that starts them

const char* WebView::titleUtf8()
{
    Log(L"16");
    m_titleUtf8 = Utf8(m_title);
    return m_titleUtf8.c_str();
}

const wchar_t* WebView::title()
{
    Log(L"18");
    return m_title.c_str();
}

// Negative sizes count as 0, and an unchanged size skips the layout. The scroll limit is taken
// after Layout, since the content height depends on the width: with 1000 pixels of content, a view
// growing from 300 to 600 high has a scroll of 700 pulled back to 400.
void WebView::resize(int width, int height)
{
    Log(L"19" + Args({width, height}));
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    m_document.Layout(m_width);
    m_scrollY = std::min(m_scrollY, std::max(0, m_document.ContentHeight() - m_height));
    m_dirty = true;
}

void WebView::setDirty(bool dirty)
{
    Log(L"24" + Args({dirty}));
    m_dirty = dirty;
}

bool WebView::isDirty() const
{
    const_cast<WebView*>(this)->Log(L"25");
    return m_dirty;
}

void WebView::addDirtyArea(int x, int y, int w, int h)
{
    Log(L"26" + Args({x, y, w, h}));
    m_dirty = true;
}

void WebView::layoutIfNeeded()
{
    Log(L"27");
    m_document.Layout(m_width);
}

// The rectangle only limits what is copied. The buffer still stands for the whole view, with its
// first pixel at the view's top left.
void WebView::paintRect(void* bits, int x, int y, int w, int h, int pitch)
{
    Log(L"28" + Args({x, y, w, h, pitch}));
    Paint(bits, pitch, RECT{x, y, x + w, y + h});
}

void WebView::paint(void* bits, int pitch)
{
    Log(L"29" + Args({pitch}));
    Paint(bits, pitch, RECT{0, 0, m_width, m_height});
}

// Paints nothing itself; the flag stays up until Paint or setDirty lowers it.
bool WebView::repaintIfNeeded()
{
    Log(L"30");
    return m_dirty;
}

// Draws the whole page with GDI into the library's canvas, then copies the asked part into the
// caller's top-down 32-bit buffer with an alpha of 255, or 0 where a transparent page is empty.
void WebView::Paint(void* bits, int pitch, const RECT& area)
{
    if (!bits || m_width <= 0 || m_height <= 0) return;
    // Without a usable pitch the rows are taken as tightly packed, 4 bytes per pixel.
    if (pitch <= 0) pitch = m_width * 4;
    if (!g_canvas.Hold(m_width, m_height)) return;
    m_document.Layout(m_width);
    m_document.Paint(g_canvas.dc, m_width, m_height, m_scrollY, m_transparent ? kTransparentKey : RGB(255, 255, 255));
    // GDI may batch its drawing; the bits are complete only after the flush.
    GdiFlush();
    RECT clip{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, m_width),
              std::min<LONG>(area.bottom, m_height)};
    const auto* source = static_cast<const uint32_t*>(g_canvas.bits);
    // A page with a background of its own fills the view, so its pixels stay opaque even where
    // they match the key colour.
    bool keyOut = m_transparent && !m_document.HasBackground();
    for (LONG y = clip.top; y < clip.bottom; ++y) {
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch);
        // Rows are as far apart as the canvas is wide, not the view: for a view 300 wide on a
        // canvas 800 wide, row 2 starts at pixel 1600.
        const uint32_t* row = source + static_cast<size_t>(y) * g_canvas.width;
        for (LONG x = clip.left; x < clip.right; ++x) {
            uint32_t pixel = row[x] & 0x00FFFFFFu;
            target[x] = keyOut && pixel == kTransparentKey ? 0u : pixel | 0xFF000000u;
        }
    }
    m_dirty = false;
}

bool WebView::canGoBack() const
{
    const_cast<WebView*>(this)->Log(L"31");
    return !m_history.empty() && m_historyIndex > 0;
}

// The index moves before the load, which leaves the list itself alone, so the entries ahead remain
// for goForward.
bool WebView::goBack()
{
    Log(L"32");
    if (m_history.empty() || m_historyIndex == 0) return false;
    --m_historyIndex;
    Load(Source::Url, m_history[m_historyIndex], false);
    return true;
}

bool WebView::canGoForward() const
{
    const_cast<WebView*>(this)->Log(L"33");
    return !m_history.empty() && m_historyIndex + 1 < m_history.size();
}

bool WebView::goForward()
{
    Log(L"34");
    if (m_history.empty() || m_historyIndex + 1 >= m_history.size()) return false;
    ++m_historyIndex;
    Load(Source::Url, m_history[m_historyIndex], false);
    return true;
}

void WebView::setCookieEnabled(bool enable)
{
    Log(L"40" + Args({enable}));
    m_cookieEnabled = enable;
}

void WebView::setMediaVolume(float volume)
{
    Log(L"42");
    m_mediaVolume = volume;
}

// A click needs the press and the release on the same box; a release elsewhere only forgets the
// press. Hit testing uses page coordinates, hence the added scroll offset.
bool WebView::mouseEvent(unsigned int message, int x, int y, unsigned int flags)
{
    Log(L"44" + Args({message, x, y, flags}));
    POINT page{x, y + m_scrollY};
    if (message == WM_LBUTTONDOWN) {
        m_pressedBox = m_document.HitTest(page);
    } else if (message == WM_LBUTTONUP) {
        int hit = m_document.HitTest(page);
        int pressed = m_pressedBox;
        m_pressedBox = -1;
        if (hit >= 0 && hit == pressed) RunAction(m_document.Box(hit));
    }
    return true;
}

bool WebView::contextMenuEvent(int x, int y, unsigned int flags)
{
    Log(L"45" + Args({x, y, flags}));
    return true;
}

// The delta is divided in whole notches: -240 is two notches down, so the scroll grows by 80, held
// between 0 and the last position that fills the view.
bool WebView::mouseWheel(int x, int y, int delta, unsigned int flags)
{
    Log(L"46" + Args({x, y, delta, flags}));
    int limit = std::max(0, m_document.ContentHeight() - m_height);
    int scrolled = std::clamp(m_scrollY - delta / WHEEL_DELTA * kWheelStep, 0, limit);
    if (scrolled != m_scrollY) {
        m_scrollY = scrolled;
        m_dirty = true;
    }
    return true;
}

bool WebView::keyUp(unsigned int virtualKeyCode, unsigned int flags, bool systemKey)
{
    Log(L"47" + Args({virtualKeyCode, flags, systemKey}));
    return true;
}

bool WebView::keyDown(unsigned int virtualKeyCode, unsigned int flags, bool systemKey)
{
    Log(L"48" + Args({virtualKeyCode, flags, systemKey}));
    return true;
}

bool WebView::keyPress(unsigned int charCode, unsigned int flags, bool systemKey)
{
    Log(L"49" + Args({charCode, flags, systemKey}));
    return true;
}

void WebView::focus()
{
    Log(L"50");
    m_focused = true;
}

void WebView::unfocus()
{
    Log(L"51");
    m_focused = false;
}

void WebView::getCaret(wkeRect* caret)
{
    Log(L"52");
    if (caret) *caret = wkeRect{8, 8 - m_scrollY, 1, 15};  // pages here have no text fields: top left
}

// Answers the script's last value; a statement that fails shows up only in the log. A title set by
// the script reaches the client through NotifyTitle.
JsValue WebView::runJS(const wchar_t* script)
{
    Log(L"53 " + Shortened(script ? script : L""));
    ScriptValue result = Script::Run(
        script ? script : L"", [this](const std::wstring& title) { NotifyTitle(title); },
        [this](const std::wstring& line) { Log(line); });
    return Script::MakeValue(nullptr, result);
}

JsValue WebView::runJSUtf8(const char* script) { return runJS(Widen(script).c_str()); }

JsExecState WebView::globalExec()
{
    Log(L"55");
    static JsExecStateData global;  // no arguments: every jsArg of it is undefined
    return &global;
}

void WebView::sleep()
{
    Log(L"56");
    m_awake = false;
}

void WebView::awaken()
{
    Log(L"57");
    m_awake = true;
}

void WebView::setZoomFactor(float factor)
{
    Log(L"59");
    m_zoomFactor = factor;
}

void WebView::setEditable(bool editable) { Log(L"61" + Args({editable})); }

// The pointer is kept, not copied, so the handler must outlive its use here. Null turns the URL
// and title notices off.
void WebView::setClientHandler(const wkeClientHandler* handler)
{
    Log(L"62" + Args({handler != nullptr}));
    m_clientHandler = handler;
}

const wkeClientHandler* WebView::getClientHandler() const
{
    const_cast<WebView*>(this)->Log(L"63");
    return m_clientHandler;
}

void WebView::setBufHandler(_wkeBufHandler* handler)
{
    Log(L"64" + Args({handler != nullptr}));
    m_bufHandler = handler;
}

// ---- loading ----------------------------------------------------------------------------------

// Loads finish before the call returns. Notices follow the order a page load gives them:
// URL, title, then one buffer notice once the page's scripts ran.
void WebView::Load(Source source, const std::wstring& target, bool addToHistory)
{
    m_loaded = false;
    m_loadFailed = false;
    m_scrollY = 0;
    m_pressedBox = -1;
    if (source == Source::Html) {
        // The previous URL stays as the base for relative references, and no URL notice is sent.
        ShowDocument(target, m_url);
        m_loaded = true;
        NotifyTitle(m_document.Title());
        RunScripts();
        NotifyBuffer();
        return;
    }
    // A blank page ends here: no history entry, no notices and no scripts.
    if (source == Source::Url && PageFetch::Classify(target) == PageFetch::Kind::Blank) {
        m_document.Clear();
        m_url = L"about:blank";
        m_title.clear();
        m_loaded = true;
        m_dirty = true;
        return;
    }
    std::string bytes;
    bool fetched = PageFetch::Classify(target) != PageFetch::Kind::Refused && PageFetch::Fetch(target, bytes);
    m_url = target;
    if (fetched) {
        ShowDocument(PageFetch::DecodeText(bytes), target);
    } else {
        m_document.Clear();
        // A failed load still counts as finished: it enters the history, sends its notices with
        // the address as title, and sets both m_loaded and m_loadFailed.
        m_loadFailed = true;
    }
    if (addToHistory) {
        // Drops the entries ahead of the current one: with A, B, C and the index at A, loading D
        // leaves A, D.
        if (!m_history.empty()) m_history.resize(m_historyIndex + 1);
        m_history.push_back(target);
        m_historyIndex = m_history.size() - 1;
    }
    m_loaded = true;
    NotifyUrl(target);
    NotifyTitle(m_document.Title().empty() ? target : m_document.Title());
    RunScripts();
    NotifyBuffer();
}

void WebView::ShowDocument(const std::wstring& html, const std::wstring& baseUrl)
{
    // Must precede Parse, whose image callback FetchImage resolves sources against m_url.
    m_url = baseUrl;
    m_document.Parse(html, &WebView::FetchImage, this);
    m_document.Layout(m_width);
    m_dirty = true;
}

bool WebView::FetchImage(void* context, const std::wstring& source, std::string& bytes)
{
    auto* view = static_cast<WebView*>(context);
    std::wstring resolved = PageFetch::Resolve(view->m_url, source);
    return PageFetch::Classify(resolved) != PageFetch::Kind::Refused && PageFetch::Fetch(resolved, bytes);
}

void WebView::RunScripts()
{
    // Copied: a native may load another page, which replaces the document's scripts.
    std::vector<std::wstring> scripts = m_document.Scripts();
    for (const std::wstring& script : scripts) RunStatement(script);
}

bool WebView::RunStatement(const std::wstring& statement)
{
    bool ok = false;
    Script::Run(
        statement, [this](const std::wstring& title) { NotifyTitle(title); }, [this](const std::wstring& line) { Log(line); },
        &ok);
    return ok;
}

// An onclick script wins over the link. The prefix "javascript:" is 11 characters long; what
// follows it runs as a statement, and other links are resolved against the current page and loaded
// into the history.
void WebView::RunAction(const PageBox& box)
{
    if (!box.onclick.empty()) {
        RunStatement(box.onclick);
        return;
    }
    if (box.href.compare(0, 11, L"javascript:") == 0) {
        RunStatement(box.href.substr(11));
        return;
    }
    std::wstring target = PageFetch::Resolve(m_url, box.href);
    Log(L"navigate " + Shortened(target));
    Load(Source::Url, target, true);
}

void WebView::NotifyUrl(const std::wstring& url)
{
    if (!m_clientHandler || !m_clientHandler->onURLChanged) return;
    // The string lives on the stack, so the client may use it only during the callback.
    wkeStringData text{url};
    m_clientHandler->onURLChanged(m_clientHandler, &text);
}

void WebView::NotifyTitle(const std::wstring& title)
{
    // Stored before the handler check, so title() is right even without a client.
    m_title = title;
    if (!m_clientHandler || !m_clientHandler->onTitleChanged) return;
    wkeStringData text{title};
    m_clientHandler->onTitleChanged(m_clientHandler, &text);
}

void WebView::NotifyBuffer()
{
    m_dirty = true;
    // No pixels are passed, only the area of the whole view; the dirty flag is already up, so a
    // handler may paint at once.
    if (m_bufHandler) m_bufHandler->onBufUpdated(nullptr, 0, 0, m_width, m_height);
}

// Answers in view coordinates, so the top is negative for an element scrolled off above. The
// caller's rect is untouched when nothing matches.
bool WebView::ElementRect(const std::wstring& idOrText, wkeRect& rect) const
{
    RECT found{};
    if (!m_document.ElementRect(idOrText, found)) return false;
    rect = wkeRect{found.left, found.top - m_scrollY, found.right - found.left, found.bottom - found.top};
    return true;
}
