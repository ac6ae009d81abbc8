// The project's loopback HTTP server: demo pages, installers and the update offer on
// 127.0.0.1 at a port the system picks. The server program runs it; tests start one in
// process and steer it (release held bodies, change the offer, read the request journal).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DemoContent.h"
#include "OwnedHandle.h"
#include "ServerState.h"
#include "Socket.h"
#include "WinsockSession.h"

namespace VxDemo {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Port 0 picks a free one. `contentFolder` (optional) adds static files below "/".
    bool Start(uint16_t port = 0, const std::wstring& contentFolder = std::wstring());
    // Ends every connection (held ones included) and waits for their threads.
    void Stop();

    uint16_t Port() const { return m_port; }
    std::string RootUrl() const;  // "http://127.0.0.1:<port>/"
    std::wstring RootUrlW() const;

    void ReleaseHeld();  // held bodies flow, now and later
    void HoldAgain();
    int HeldNow() { return m_state->HeldNow(); }

    // Raw answers for a request target ("/script/..."): see ServerState::SetScript.
    void SetScript(const std::string& target, const std::vector<std::string>& answers) { m_state->SetScript(target, answers); }
    void SetUpdateOffer(const UpdateOffer& offer) { m_state->SetOffer(offer); }
    std::vector<RequestRecord> Requests() { return m_state->Requests(); }

private:
    static DWORD WINAPI AcceptThread(void* server);
    static DWORD WINAPI ConnectionThread(void* connection);
    void AcceptLoop();
    void ForgetFinishedConnections();

    VxNet::WinsockSession m_winsock;
    std::unique_ptr<ServerState> m_state;  // owned; shared with the connections while they run
    VxNet::Socket m_listener;
    uint16_t m_port = 0;
    VxNet::OwnedHandle m_acceptThread;
    VxNet::CriticalSection m_connectionsLock;
    std::vector<VxNet::OwnedHandle> m_connections;  // connection threads
};

}  // namespace VxDemo
