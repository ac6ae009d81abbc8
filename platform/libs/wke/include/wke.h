// wke.dll: the web view library the program embeds. This header is the whole contract between
// the program and the library: exported functions, the view's table of operations, the two
// callback records and the script bridge. Everything here is the C calling convention, except
// the view and the buffer handler, which are C++ objects called through their virtual tables.
// On x86_64 all conventions are one, so only this header keeps the two sides in step.
#pragma once

#include <windows.h>

#include <cstdint>

#define WKE_CALL __cdecl

#ifdef WKE_BUILDING_LIBRARY
#define WKE_API extern "C" __declspec(dllexport)
#else
#define WKE_API extern "C" __declspec(dllimport)
#endif

struct wkeStringData;
typedef wkeStringData* wkeString;  // opaque, valid during the callback that passes it

struct JsExecStateData;
typedef JsExecStateData* JsExecState;  // opaque, valid while a native runs
typedef int64_t JsValue;               // the script engine's own value
typedef JsValue(WKE_CALL* jsNativeFunction)(JsExecState es);

struct wkeRect {
    int x;
    int y;
    int w;
    int h;
};

struct wkeClientHandler;
typedef void(WKE_CALL* wkeTitleChangedCallback)(const wkeClientHandler* handler, const wkeString title);
typedef void(WKE_CALL* wkeURLChangedCallback)(const wkeClientHandler* handler, const wkeString url);

// Given to the view by address; the view passes that address back to both callbacks.
struct wkeClientHandler {
    wkeTitleChangedCallback onTitleChanged;
    wkeURLChangedCallback onURLChanged;
};

// Told which part of the view's pixels changed; the first argument is always null.
class _wkeBufHandler {
public:
    virtual void onBufUpdated(const HDC hdc, int x, int y, int cx, int cy) = 0;
};

// Mouse flags of mouseEvent, contextMenuEvent and mouseWheel: the MK_ values of Windows.
enum wkeMouseFlags {
    WKE_LBUTTON = 0x01,
    WKE_RBUTTON = 0x02,
    WKE_SHIFT = 0x04,
    WKE_CONTROL = 0x08,
    WKE_MBUTTON = 0x10,
};

// Key flags of keyUp, keyDown and keyPress.
enum wkeKeyFlags {
    WKE_EXTENDED = 0x0100,
    WKE_REPEAT = 0x4000,
};

// A web view. Slot positions are fixed (the comment gives each one); there is no virtual
// destructor, since a destructor takes two slots under this compiler: views live until
// wkeShutdown, and destroy() is the only way to end one early.
class wkeWebView {
public:
    virtual void destroy() = 0;                                        // 0
    virtual const char* name() const = 0;                              // 1
    virtual void setName(const char* name) = 0;                        // 2
    virtual bool transparent() const = 0;                              // 3
    virtual void setTransparent(bool transparent) = 0;                 // 4
    virtual void loadURL(const wchar_t* url) = 0;                      // 5
    virtual void loadURLUtf8(const char* url) = 0;                     // 6
    virtual void loadHTML(const wchar_t* html) = 0;                    // 7
    virtual void loadHTMLUtf8(const char* html) = 0;                   // 8
    virtual void loadFile(const wchar_t* path) = 0;                    // 9
    virtual void loadFileUtf8(const char* path) = 0;                   // 10
    virtual bool isLoadComplete() const = 0;                           // 11
    virtual bool isLoadFailed() const = 0;                             // 12
    virtual bool isDocumentReady() const = 0;                          // 13
    virtual void reload() = 0;                                         // 14
    virtual void stopLoading() = 0;                                    // 15
    virtual const char* titleUtf8() = 0;                               // 16
    virtual int titleLength() const = 0;                               // 17
    virtual const wchar_t* title() = 0;                                // 18
    virtual void resize(int width, int height) = 0;                    // 19
    virtual int width() const = 0;                                     // 20
    virtual int height() const = 0;                                    // 21
    virtual int contentsWidth() const = 0;                             // 22
    virtual int contentsHeight() const = 0;                            // 23
    virtual void setDirty(bool dirty) = 0;                             // 24
    virtual bool isDirty() const = 0;                                  // 25
    virtual void addDirtyArea(int x, int y, int w, int h) = 0;         // 26
    virtual void layoutIfNeeded() = 0;                                 // 27
    virtual void paintRect(void* bits, int x, int y, int w, int h, int pitch) = 0;  // 28
    virtual void paint(void* bits, int pitch) = 0;                     // 29
    virtual bool repaintIfNeeded() = 0;                                // 30
    virtual bool canGoBack() const = 0;                                // 31
    virtual bool goBack() = 0;                                         // 32
    virtual bool canGoForward() const = 0;                             // 33
    virtual bool goForward() = 0;                                      // 34
    virtual void selectAll() = 0;                                      // 35
    virtual void copy() = 0;                                           // 36
    virtual void cut() = 0;                                            // 37
    virtual void paste() = 0;                                          // 38
    virtual void deleteSelection() = 0;                                // 39
    virtual void setCookieEnabled(bool enable) = 0;                    // 40
    virtual bool cookieEnabled() const = 0;                            // 41
    virtual void setMediaVolume(float volume) = 0;                     // 42
    virtual float mediaVolume() const = 0;                             // 43
    virtual bool mouseEvent(unsigned int message, int x, int y, unsigned int flags) = 0;      // 44
    virtual bool contextMenuEvent(int x, int y, unsigned int flags) = 0;                      // 45
    virtual bool mouseWheel(int x, int y, int delta, unsigned int flags) = 0;                 // 46
    virtual bool keyUp(unsigned int virtualKeyCode, unsigned int flags, bool systemKey) = 0;  // 47
    virtual bool keyDown(unsigned int virtualKeyCode, unsigned int flags, bool systemKey) = 0;  // 48
    virtual bool keyPress(unsigned int charCode, unsigned int flags, bool systemKey) = 0;     // 49
    virtual void focus() = 0;                                          // 50
    virtual void unfocus() = 0;                                        // 51
    virtual void getCaret(wkeRect* caret) = 0;                         // 52
    virtual JsValue runJS(const wchar_t* script) = 0;                  // 53
    virtual JsValue runJSUtf8(const char* script) = 0;                 // 54
    virtual JsExecState globalExec() = 0;                              // 55
    virtual void sleep() = 0;                                          // 56
    virtual void awaken() = 0;                                         // 57
    virtual bool isAwake() const = 0;                                  // 58
    virtual void setZoomFactor(float factor) = 0;                      // 59
    virtual float zoomFactor() const = 0;                              // 60
    virtual void setEditable(bool editable) = 0;                       // 61
    virtual void setClientHandler(const wkeClientHandler* handler) = 0;  // 62
    virtual const wkeClientHandler* getClientHandler() const = 0;      // 63
    virtual void setBufHandler(_wkeBufHandler* handler) = 0;           // 64
};

WKE_API void WKE_CALL wkeInit();
WKE_API void WKE_CALL wkeShutdown();  // frees every view and native; safe with none
WKE_API wkeWebView* WKE_CALL wkeCreateWebView();
WKE_API const wchar_t* WKE_CALL wkeToStringW(const wkeString string);

// Script bridge: natives are global to every view; binding a name again replaces it.
WKE_API void WKE_CALL jsBindFunction(const char* name, jsNativeFunction fn, unsigned int argCount);
WKE_API JsValue WKE_CALL jsArg(JsExecState es, int index);  // undefined past the end
WKE_API int WKE_CALL jsToInt(JsExecState es, JsValue value);
WKE_API const wchar_t* WKE_CALL jsToStringW(JsExecState es, JsValue value);  // lives until the native returns
WKE_API bool WKE_CALL jsToBoolean(JsExecState es, JsValue value);
WKE_API JsValue WKE_CALL jsInt(int value);
WKE_API JsValue WKE_CALL jsUndefined();

// Test hooks of this build of the library.
WKE_API const wchar_t* WKE_CALL wkeTestGetCallLog(wkeWebView* view);  // one line per call: "<slot> <args>"
WKE_API void WKE_CALL wkeTestClearCallLog(wkeWebView* view);
WKE_API int WKE_CALL wkeTestRunScript(wkeWebView* view, const wchar_t* statement);  // 1 when it ran
WKE_API int WKE_CALL wkeTestElementRect(wkeWebView* view, const wchar_t* idOrText, wkeRect* rect);
WKE_API void WKE_CALL wkeTestDelayLoadComplete(wkeWebView* view, int polls);
WKE_API int WKE_CALL wkeTestLiveViews();
WKE_API void WKE_CALL wkeTestFailNextCreate();

static_assert(sizeof(wkeClientHandler) == 2 * sizeof(void*), "client handler: two function pointers");
static_assert(sizeof(JsValue) == 8, "script values are 64-bit");
static_assert(sizeof(wkeRect) == 16, "caret rectangle: four ints");
