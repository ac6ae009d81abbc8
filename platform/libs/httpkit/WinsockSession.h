// Winsock is reference counted per process: each user holds one session while it needs sockets.
#pragma once

namespace VxNet {

class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool Ready() const { return m_ready; }

private:
    bool m_ready = false;
};

}  // namespace VxNet
