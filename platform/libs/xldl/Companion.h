// The engine's companion program, started by XL_Init. It reads its standard input, a pipe
// whose other end only the engine holds: XL_UnInit closes that end, and so does the system
// when the program ends without XL_UnInit, so the companion never outlives its parent.
#pragma once
#include <string>

#include "OwnedHandle.h"

namespace VxXl {

class Companion {
public:
    Companion() = default;
    ~Companion() { End(); }
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    bool Start(const std::wstring& path);
    void End();  // closes the pipe, waits a short while, then ends it by force
    unsigned long ProcessId() const { return m_process ? m_processId : 0; }

private:
    VxNet::OwnedHandle m_process;
    VxNet::OwnedHandle m_pipe;  // our end; its closing tells the companion to leave
    unsigned long m_processId = 0;
};

}  // namespace VxXl
