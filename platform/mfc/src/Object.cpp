/*
 * Provides run-time class information for CObject and formatted debug output. Each CRuntimeClass
 * points to that of its base, and IsKindOf walks this chain. The trace functions format into a
 * growing buffer and send the text to the debugger.
 */
#include "mfc/Object.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    // Null means that the class offers no creation function.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        // Compares addresses, not names, and starts with the class itself, so a class counts as
        // derived from itself.
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

namespace {

// Grows the buffer until the text fits: _vsnwprintf answers -1 on overflow.
template <typename Char, typename Formatter>
std::vector<Char> FormatToBuffer(Formatter format, const Char* lpszFormat, va_list args)
{
    std::vector<Char> buffer(512);
    for (;;) {
        va_list copy;
        // Formatting uses up the argument list, so each attempt needs a fresh copy.
        va_copy(copy, args);
        // One place is held back for the terminator. In the first buffer of 512, a text of 511
        // characters still fits; one of 600 gives -1 and is formatted again with 1024.
        int written = format(buffer.data(), buffer.size() - 1, lpszFormat, copy);
        va_end(copy);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) {
            buffer[written] = 0;
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void AfxTraceText(LPCWSTR lpszText)
{
    OutputDebugStringW(lpszText);
}

void AfxTraceText(LPCSTR lpszText)
{
    OutputDebugStringA(lpszText);
}

void AfxTrace(LPCWSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    std::vector<wchar_t> text = FormatToBuffer<wchar_t>(_vsnwprintf, lpszFormat, args);
    va_end(args);
    OutputDebugStringW(text.data());
}

void AfxTrace(LPCSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    std::vector<char> text = FormatToBuffer<char>(_vsnprintf, lpszFormat, args);
    va_end(args);
    OutputDebugStringA(text.data());
}

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
    AfxTrace("ASSERT failed: %s(%d)\n", lpszFileName, nLine);
    // Without a debugger a breakpoint would end the program, so it then runs on after the trace.
    if (IsDebuggerPresent())
        DebugBreak();
}
