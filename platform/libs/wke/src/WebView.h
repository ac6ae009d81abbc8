// One web view of the stand-in: loads pages synchronously, keeps history, paints the page into
// the caller's 32-bit buffer, runs page scripts and button clicks, and tells its client and
// buffer handlers what changed. Every call the program makes is written to a call log that
// tests read.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "HtmlDocument.h"
#include "wke.h"

struct wkeStringData {
    std::wstring text;
};

class WebView final : public wkeWebView {
public:
    WebView();
    ~WebView();  // not virtual: views are deleted as WebView, by the library only
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Pages are drawn with GDI into one canvas of the library's, as large as the largest view
    // painted, then copied into the caller's buffer: views live until wkeShutdown, and a canvas
    // each would hold two GDI objects for every view ever made. wkeShutdown frees it.
    static void FreeSharedCanvas();

    void destroy() override;
    const char* name() const override { return m_name.c_str(); }
    void setName(const char* name) override;
    bool transparent() const override { return m_transparent; }
    void setTransparent(bool transparent) override;
    void loadURL(const wchar_t* url) override;
    void loadURLUtf8(const char* url) override;
    void loadHTML(const wchar_t* html) override;
    void loadHTMLUtf8(const char* html) override;
    void loadFile(const wchar_t* path) override;
    void loadFileUtf8(const char* path) override;
    bool isLoadComplete() const override;
    bool isLoadFailed() const override { return m_loadFailed; }
    bool isDocumentReady() const override { return m_loaded; }
    void reload() override;
    void stopLoading() override;
    const char* titleUtf8() override;
    int titleLength() const override { return static_cast<int>(m_title.size()); }
    const wchar_t* title() override;
    void resize(int width, int height) override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int contentsWidth() const override { return m_width; }
    int contentsHeight() const override { return m_document.ContentHeight(); }
    void setDirty(bool dirty) override;
    bool isDirty() const override;
    void addDirtyArea(int x, int y, int w, int h) override;
    void layoutIfNeeded() override;
    void paintRect(void* bits, int x, int y, int w, int h, int pitch) override;
    void paint(void* bits, int pitch) override;
    bool repaintIfNeeded() override;
    bool canGoBack() const override;
    bool goBack() override;
    bool canGoForward() const override;
    bool goForward() override;
    void selectAll() override { Log(L"35"); }
    void copy() override { Log(L"36"); }
    void cut() override { Log(L"37"); }
    void paste() override { Log(L"38"); }
    void deleteSelection() override { Log(L"39"); }
    void setCookieEnabled(bool enable) override;
    bool cookieEnabled() const override { return m_cookieEnabled; }
    void setMediaVolume(float volume) override;
    float mediaVolume() const override { return m_mediaVolume; }
    bool mouseEvent(unsigned int message, int x, int y, unsigned int flags) override;
    bool contextMenuEvent(int x, int y, unsigned int flags) override;
    bool mouseWheel(int x, int y, int delta, unsigned int flags) override;
    bool keyUp(unsigned int virtualKeyCode, unsigned int flags, bool systemKey) override;
    bool keyDown(unsigned int virtualKeyCode, unsigned int flags, bool systemKey) override;
    bool keyPress(unsigned int charCode, unsigned int flags, bool systemKey) override;
    void focus() override;
    void unfocus() override;
    void getCaret(wkeRect* caret) override;
    JsValue runJS(const wchar_t* script) override;
    JsValue runJSUtf8(const char* script) override;
    JsExecState globalExec() override;
    void sleep() override;
    void awaken() override;
    bool isAwake() const override { return m_awake; }
    void setZoomFactor(float factor) override;
    float zoomFactor() const override { return m_zoomFactor; }
    void setEditable(bool editable) override;
    void setClientHandler(const wkeClientHandler* handler) override;
    const wkeClientHandler* getClientHandler() const override;
    void setBufHandler(_wkeBufHandler* handler) override;

    // Test hooks.
    const wchar_t* CallLogText();
    void ClearCallLog() { m_callLog.clear(); }
    bool RunStatement(const std::wstring& statement);
    bool ElementRect(const std::wstring& idOrText, wkeRect& rect) const;
    void DelayLoadComplete(int polls) { m_loadCompletePollsLeft = polls; }

private:
    enum class Source { Url, Html, File };

    void Log(const std::wstring& line);
    void Load(Source source, const std::wstring& target, bool addToHistory);
    void ShowDocument(const std::wstring& html, const std::wstring& baseUrl);
    void NotifyUrl(const std::wstring& url);
    void NotifyTitle(const std::wstring& title);
    void NotifyBuffer();
    void RunScripts();
    void RunAction(const PageBox& box);
    void Paint(void* bits, int pitch, const RECT& area);
    static bool FetchImage(void* context, const std::wstring& source, std::string& bytes);

    std::string m_name;
    bool m_transparent = false;
    std::wstring m_url;  // base of relative references
    std::wstring m_title;
    std::string m_titleUtf8;
    std::vector<std::wstring> m_history;
    size_t m_historyIndex = 0;  // meaningful while m_history is not empty
    bool m_loaded = false;
    bool m_loadFailed = false;
    mutable int m_loadCompletePollsLeft = 0;
    bool m_dirty = false;
    int m_width = 0;
    int m_height = 0;
    int m_scrollY = 0;
    bool m_cookieEnabled = true;
    float m_mediaVolume = 1.0f;
    float m_zoomFactor = 1.0f;
    bool m_awake = true;
    bool m_focused = false;
    int m_pressedBox = -1;  // the link or button under the last left-button press
    const wkeClientHandler* m_clientHandler = nullptr;  // not owned
    _wkeBufHandler* m_bufHandler = nullptr;  // not owned
    HtmlDocument m_document;
    std::deque<std::wstring> m_callLog;
    std::wstring m_callLogText;
};

namespace WkeLibrary {
// Ends one view early (its destroy()); views otherwise live until wkeShutdown.
void DestroyView(WebView* view);
}  // namespace WkeLibrary
