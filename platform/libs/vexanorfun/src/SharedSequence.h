// Every process that loads the library from one folder shares its state files. This is the
// lock they take around each read-modify-write of those files, and the number of the newest
// change any of them kept: a process whose state is older reads the files again before it
// changes anything, so no answered change of another process is written over.
//
// Without the named objects (they could not be made) the lock is always granted and the
// number is this process's own, as for a library alone on its files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class SharedSequence {
public:
    SharedSequence() = default;
    ~SharedSequence() { Close(); }
    SharedSequence(const SharedSequence&) = delete;
    SharedSequence& operator=(const SharedSequence&) = delete;

    // Names the lock and the number after the file they guard (the case of its path aside);
    // a second Open for the same file keeps them (the lock may be held meanwhile).
    void Open(const std::wstring& guardedPath);
    void Close();

    // Held by one thread of one process at a time; a thread may take it again. Waited for
    // once, with a bound: Refused when another process (or thread) kept it past it; Abandoned
    // when granted after its holder ended without letting go, maybe in the middle of a write.
    enum class Grant { Refused, Granted, Abandoned };
    Grant Lock();
    void Unlock();

    // Both only while the lock is held.
    uint64_t Newest() const;
    void SetNewest(uint64_t sequence);

    // Holds the lock for a scope.
    class Turn {
    public:
        explicit Turn(SharedSequence& shared) : m_shared(shared), m_grant(shared.Lock()) {}
        ~Turn() {
            if (Held()) m_shared.Unlock();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        bool Held() const { return m_grant != Grant::Refused; }
        bool Abandoned() const { return m_grant == Grant::Abandoned; }

    private:
        SharedSequence& m_shared;
        Grant m_grant;
    };

private:
    std::wstring m_path;         // the guarded file
    HANDLE m_mutex = nullptr;    // owned
    HANDLE m_mapping = nullptr;  // owned
    volatile uint64_t* m_newest = nullptr;  // the mapping's view, owned
    uint64_t m_ownNewest = 0;               // without a mapping
};
