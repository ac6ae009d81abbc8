/*
 * Runs the loopback HTTP listener with one accept thread and one thread per connection, each of
 * which lets a RequestHandler serve a single request. Start fills the shared state and opens the
 * listener before the accept thread exists, so the threads see finished values. Stop sets the stop
 * event, which the waits in these threads watch, then joins the accept thread and after it the
 * connection threads, so the state outlives them all.
 */
#include "LoopbackServer.h"

#include <algorithm>

#include "RequestHandler.h"

namespace VxDemo {

namespace {

struct Connection {
    VxNet::Socket socket;
    ServerState* state;  // not owned: the server's, which outlives its connections
};

}  // namespace

LoopbackServer::LoopbackServer() : m_state(new ServerState) {}

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start(uint16_t port, const std::wstring& contentFolder) {
    if (m_acceptThread || !m_winsock.Ready()) return false;
    if (!contentFolder.empty()) {
        wchar_t full[MAX_PATH];
        DWORD length = ::GetFullPathNameW(contentFolder.c_str(), MAX_PATH, full, nullptr);
        if (length == 0 || length >= MAX_PATH) return false;
        // Kept absolute and without a trailing separator, because ServeFile appends its own
        // backslash and compares the result as a prefix: "C:\site\" becomes "C:\site", since a
        // doubled backslash would never match a normalised path.
        m_state->contentFolder = full;
        while (!m_state->contentFolder.empty() &&
               (m_state->contentFolder.back() == L'\\' || m_state->contentFolder.back() == L'/'))
            m_state->contentFolder.pop_back();
    }
    ::ResetEvent(m_state->stopEvent.Get());
    if (!m_listener.Listen(port)) return false;
    // With port 0 the system picks the number, so it is known only after Listen, and RootUrl reads
    // it from m_port.
    m_port = m_listener.LocalPort();
    m_state->rootUrl = RootUrl();
    m_acceptThread.Reset(::CreateThread(nullptr, 0, AcceptThread, this, 0, nullptr));
    if (!m_acceptThread) {
        m_listener.Close();
        return false;
    }
    return true;
}

void LoopbackServer::Stop() {
    if (!m_acceptThread) return;
    ::SetEvent(m_state->stopEvent.Get());
    ::WaitForSingleObject(m_acceptThread.Get(), INFINITE);
    m_acceptThread.Reset();
    m_listener.Close();
    // The accept thread alone adds to this list and has ended by now, so no connection can slip in
    // after the swap.
    std::vector<VxNet::OwnedHandle> connections;
    {
        VxNet::Lock lock(m_connectionsLock);
        connections.swap(m_connections);
    }
    for (VxNet::OwnedHandle& thread : connections) ::WaitForSingleObject(thread.Get(), INFINITE);
}

std::string LoopbackServer::RootUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

std::wstring LoopbackServer::RootUrlW() const {
    std::string narrow = RootUrl();
    // Widening byte by byte is right only because the URL is pure ASCII.
    return std::wstring(narrow.begin(), narrow.end());
}

void LoopbackServer::ReleaseHeld() { ::SetEvent(m_state->releaseEvent.Get()); }

void LoopbackServer::HoldAgain() { ::ResetEvent(m_state->releaseEvent.Get()); }

DWORD WINAPI LoopbackServer::AcceptThread(void* server) {
    static_cast<LoopbackServer*>(server)->AcceptLoop();
    return 0;
}

void LoopbackServer::AcceptLoop() {
    for (;;) {
        VxNet::Socket accepted = m_listener.Accept(m_state->stopEvent.Get());
        if (!accepted.IsOpen()) {
            if (VxNet::IsSignalled(m_state->stopEvent.Get())) return;
            continue;  // a client that gave up before we took it
        }
        ForgetFinishedConnections();
        // The new thread owns the Connection and frees it through its unique_ptr; if no thread
        // starts, it has to be freed here.
        auto* connection = new Connection{std::move(accepted), m_state.get()};
        HANDLE thread = ::CreateThread(nullptr, 0, ConnectionThread, connection, 0, nullptr);
        if (!thread) {
            delete connection;
            continue;
        }
        VxNet::Lock lock(m_connectionsLock);
        m_connections.emplace_back(thread);
    }
}

void LoopbackServer::ForgetFinishedConnections() {
    VxNet::Lock lock(m_connectionsLock);
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const VxNet::OwnedHandle& thread) {
                                           return ::WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0;
                                       }),
                        m_connections.end());
}

DWORD WINAPI LoopbackServer::ConnectionThread(void* parameter) {
    std::unique_ptr<Connection> connection(static_cast<Connection*>(parameter));
    RequestHandler(connection->socket, *connection->state).Serve();
    // Closing with unread input resets the stream and can discard what the client has not
    // read yet: end our side first, then read until the client closes (or a short limit).
    connection->socket.ShutdownSend();
    char drain[1024];
    size_t got = 0;
    while (connection->socket.Receive(drain, sizeof(drain), got, connection->state->stopEvent.Get(), 2000) ==
           VxNet::IoResult::Ok) {
    }
    return 0;
}

}  // namespace VxDemo
