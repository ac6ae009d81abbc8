/*
 * Gives the tests pixel captures, PNG output, message pumping and child runs of their own program.
 * A picture is copied from a window or device context into a Capture's own pixel array, then
 * wrapped in a GDI+ bitmap and written under OutputDir() with an encoder looked up by MIME type.
 * The GDI+ parts work only between GdiplusStartup and GdiplusShutdown, which wmain places around
 * RUN_ALL_TESTS. PumpUntil repeats PumpPending and sleeps between passes, so the windows of a
 * waiting test's thread still get their messages.
 */
#include "TestSupport.h"

#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <set>

namespace VxTest {

namespace {

// An unset, an empty and an oversized variable all give an empty string. When the buffer is too
// small the call returns the size needed instead of the length copied, so 520 (MAX_PATH * 2) or
// more means there is no usable text.
std::wstring EnvOrEmpty(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return (length > 0 && length < MAX_PATH * 2) ? std::wstring(buffer, length) : std::wstring();
}

struct WindowSearch {
    DWORD pid;
    int minWidth;
    HWND found;

    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<WindowSearch*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        RECT rc{};
        ::GetWindowRect(hWnd, &rc);
        if (pid == s->pid && ::IsWindowVisible(hWnd) && rc.right - rc.left >= s->minWidth) {
            // Returning FALSE ends the enumeration, so the first match is the one kept.
            s->found = hWnd;
            return FALSE;
        }
        return TRUE;
    }
};

}  // namespace

HWND VisibleProcessWindow(DWORD pid, int minWidth)
{
    // EnumWindows also returns FALSE when the callback stops it, so its result is ignored; found
    // stays null when nothing matched.
    WindowSearch search{pid, minWidth, nullptr};
    ::EnumWindows(&WindowSearch::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool FindEncoder(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // The block holds the ImageCodecInfo entries and also the strings they point to, which is why
    // it is sized by bytes and not by count, and must outlive every use of codecs.
    std::unique_ptr<BYTE[]> buffer(new BYTE[bytes]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
    if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        // The match is exact and case-sensitive; without one, *clsid is left unwritten.
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

bool SavePng(Gdiplus::Bitmap& bitmap, const std::wstring& path)
{
    CLSID png;
    return FindEncoder(L"image/png", &png) && bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

std::vector<BYTE> EncodeBitmap(Gdiplus::Bitmap& bitmap, const wchar_t* mime)
{
    std::vector<BYTE> bytes;
    CLSID encoder;
    if (!FindEncoder(mime, &encoder)) return bytes;
    IStream* stream = nullptr;
    // TRUE ties the global memory to the stream, so Release() frees both.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return bytes;
    if (bitmap.Save(stream, &encoder, nullptr) == Gdiplus::Ok) {
        STATSTG stat = {};
        stream->Stat(&stat, STATFLAG_NONAME);
        bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        // Saving leaves the stream position behind the written data; without going back to the
        // start the read would find nothing.
        LARGE_INTEGER start = {};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    }
    stream->Release();
    return bytes;
}

std::wstring ExeDir()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, length);
    size_t slash = dir.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : dir.substr(0, slash);
}

std::wstring OutputDir()
{
    std::wstring dir = EnvOrEmpty(L"VX_TEST_OUTPUT");
    if (dir.empty())
        dir = ExeDir() + L"\\test-output";
    // The build passes a Unix path; Wine maps it through drive Z:.
    if (!dir.empty() && dir[0] == L'/') {
        // Example: "/tmp/out" becomes "\tmp\out" here and "Z:\tmp\out" below.
        for (wchar_t& c : dir)
            if (c == L'/') c = L'\\';
        dir = L"Z:" + dir;
    }
    // Only the last folder of the path is created, so its parent must exist. An existing folder
    // makes the call fail, which does no harm.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

Capture::Capture(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height)
{
}

Capture Capture::FromDC(HDC hdc, int width, int height)
{
    Capture capture;
    if (width <= 0 || height <= 0)
        return capture;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, the row order m_pixels promises. Rows of 32-bit
    // pixels need no padding, so one memcpy can take the whole picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, hdc, 0, 0, SRCCOPY);
        // GDI may batch drawing calls; the flush completes the BitBlt before the bits are read
        // directly.
        GdiFlush();
        capture = Capture(width, height);
        memcpy(capture.m_pixels.data(), bits, capture.m_pixels.size() * sizeof(DWORD));
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return capture;
}

Capture Capture::FromWindow(HWND hWnd)
{
    RECT client = {};
    GetClientRect(hWnd, &client);
    // Sends a pending WM_PAINT at once, so the capture shows the current content.
    UpdateWindow(hWnd);
    HDC hdc = GetDC(hWnd);
    Capture capture = FromDC(hdc, client.right - client.left, client.bottom - client.top);
    ReleaseDC(hWnd, hdc);
    return capture;
}

COLORREF Capture::Pixel(int x, int y) const
{
    // Callers keep x below the width, since at() checks the index against the whole array only. A
    // stored 0xFF102030 comes out as RGB(0x10, 0x20, 0x30), which is 0x00302010 as a COLORREF.
    DWORD argb = m_pixels.at(static_cast<size_t>(y) * m_width + x);
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

BYTE Capture::Alpha(int x, int y) const
{
    return static_cast<BYTE>(m_pixels.at(static_cast<size_t>(y) * m_width + x) >> 24);
}

std::wstring Capture::SavePng(const std::wstring& name) const
{
    CLSID png;
    if (IsEmpty() || !FindEncoder(L"image/png", &png))
        return std::wstring();
    // Copy with full alpha: a window capture has no meaningful alpha channel.
    std::vector<DWORD> opaque(m_pixels);
    for (DWORD& p : opaque) p |= 0xFF000000;
    // The bitmap uses the memory of opaque without copying it, so opaque must live until the save
    // is done.
    Gdiplus::Bitmap bitmap(m_width, m_height, m_width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(opaque.data()));
    std::wstring path = OutputDir() + L"\\" + name + L".png";
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok ? path : std::wstring();
}

std::wstring SaveWindowPng(HWND hWnd, const std::wstring& name)
{
    return Capture::FromWindow(hWnd).SavePng(name);
}

bool ColorNear(COLORREF a, COLORREF b, int tolerance)
{
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Timer and paint messages are made anew while the queue is worked through: on a loaded
// machine a tick can come due again before the previous one is dispatched, and a loop that
// waits for an empty queue never ends. The pump stops at the second message of any timer.
void PumpPending()
{
    std::set<std::pair<HWND, UINT_PTR>> ticked;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // The repeated tick has already been dispatched when the pump returns; messages still
        // queued wait for the next call. Timers are told apart by window and id together.
        if (msg.message == WM_TIMER && !ticked.insert({msg.hwnd, msg.wParam}).second) return;
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Pumping and asking come before the time check, so even a timeout of 0 gets one full
        // pass.
        PumpPending();
        if (done())
            return true;
        // Unsigned subtraction stays right when the tick count wraps around to zero.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        // Sleeps at most 50 ms at a time, because done may depend on something that sends this
        // thread no message, such as a file appearing.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (std::min)(timeoutMs - elapsed, DWORD(50)), QS_ALLINPUT);
    }
}

std::string RunOwnTestsInChild(const wchar_t* filter, unsigned long timeoutMs)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t folder[MAX_PATH] = {}, outputPath[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    // With 0 as the number the call picks an unused name and creates the file, so parallel runs do
    // not share one.
    if (!::GetTempFileNameW(folder, L"vxc", 0, outputPath)) return "";
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE output = ::CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return "";
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter + L" --gtest_also_run_disabled_tests";
    STARTUPINFOW startup{sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(output);
    std::string printed;
    if (started) {
        // Termination is asynchronous, hence the second wait, so that the output is read after the
        // process has ended.
        if (::WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            ::TerminateProcess(process.hProcess, 1);
            ::WaitForSingleObject(process.hProcess, 5000);
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        HANDLE file = ::CreateFileW(outputPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD read = 0;
            while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) printed.append(buffer, read);
            ::CloseHandle(file);
        }
    }
    ::DeleteFileW(outputPath);
    return printed;
}

}  // namespace VxTest
