// Helpers shared by the test executables: window capture, pixel checks, message pumping.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace VxTest {

// Folder for pictures and files a test leaves for a person to look at.
std::wstring OutputDir();

// Folder next to the test executable that holds its fixtures, if any.
std::wstring ExeDir();

// A 32-bit top-down copy of a window's client area.
class Capture {
public:
    Capture() = default;
    Capture(int width, int height);

    static Capture FromWindow(HWND hWnd);
    static Capture FromDC(HDC hdc, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_pixels.empty(); }

    // The pixel as COLORREF (0x00BBGGRR), alpha dropped.
    COLORREF Pixel(int x, int y) const;
    BYTE Alpha(int x, int y) const;
    const std::vector<DWORD>& Pixels() const { return m_pixels; }
    std::vector<DWORD>& Pixels() { return m_pixels; }

    // Writes the picture as PNG through GDI+; answers the full path or "" on failure.
    std::wstring SavePng(const std::wstring& name) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;  // 0xAARRGGBB, row-major, top-down
};

// Captures a window and saves it under OutputDir() as name + ".png".
std::wstring SaveWindowPng(HWND hWnd, const std::wstring& name);

// The GDI+ encoder of a picture type ("image/png", "image/bmp"); false when there is none.
bool FindEncoder(const wchar_t* mime, CLSID* clsid);

// Saves a GDI+ bitmap as PNG at the full path; false when it cannot.
bool SavePng(Gdiplus::Bitmap& bitmap, const std::wstring& path);

// A GDI+ bitmap encoded in memory as the picture type; empty when it cannot be.
std::vector<BYTE> EncodeBitmap(Gdiplus::Bitmap& bitmap, const wchar_t* mime);

// True when two colours differ by at most `tolerance` in every channel.
bool ColorNear(COLORREF a, COLORREF b, int tolerance = 2);

// How long a test waits for a transfer over the loopback server to reach a state: far above
// the few hundred milliseconds a whole transfer takes, so only a transfer that is stuck hits it.
constexpr DWORD kLoopbackWaitMs = 20000;

// Dispatches this thread's messages until `done` answers true or `timeoutMs` passes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Dispatches every message already queued for this thread.
void PumpPending();

// The first visible top-level window of process `pid` at least `minWidth` wide, or null.
HWND VisibleProcessWindow(DWORD pid, int minWidth);

// Runs the tests `filter` names (disabled ones too) in a new process of this test program and
// answers what it printed, or "" when it could not start. A process still alive after
// `timeoutMs` is ended: for cases that leave their process unfit for the tests after them
// (a killed thread may hold a lock), the verdict is what was printed before the end.
std::string RunOwnTestsInChild(const wchar_t* filter, unsigned long timeoutMs);

}  // namespace VxTest
