// Owner of one kernel handle (event, thread, file, process): closed exactly once.
#pragma once
#include <winsock2.h>  // before windows.h, which would bring the old Winsock
#include <windows.h>

namespace VxNet {

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : m_handle(Valid(handle) ? handle : nullptr) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(HANDLE handle = nullptr) {
        if (m_handle) ::CloseHandle(m_handle);
        m_handle = Valid(handle) ? handle : nullptr;
    }

    // CreateFile answers INVALID_HANDLE_VALUE, the others null: both mean "none" here.
    static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle = nullptr;  // owned
};

// A manual-reset event, non-signalled unless asked.
inline OwnedHandle MakeManualEvent(bool signalled = false) {
    return OwnedHandle(::CreateEventW(nullptr, TRUE, signalled ? TRUE : FALSE, nullptr));
}

// Holds a critical section for one scope.
class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&m_section); }
    ~CriticalSection() { ::DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() { ::EnterCriticalSection(&m_section); }
    void Leave() { ::LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class Lock {
public:
    explicit Lock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~Lock() { m_section.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& m_section;  // not owned
};

}  // namespace VxNet
