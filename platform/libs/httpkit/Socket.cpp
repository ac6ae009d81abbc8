#include "Socket.h"

#include <utility>

namespace VxNet {

namespace {
constexpr long kAllEvents = FD_READ | FD_WRITE | FD_CLOSE | FD_CONNECT | FD_ACCEPT;
constexpr int kChunkLimit = 1 << 20;  // send/recv take an int length
constexpr DWORD kAcceptRecheckMs = 200;
constexpr unsigned kCancelLookEvery = 8;
}

Socket::Socket(SOCKET socket) { Attach(socket); }

Socket::Socket(Socket&& other) noexcept
    : m_socket(std::exchange(other.m_socket, INVALID_SOCKET)),
      m_event(std::exchange(other.m_event, WSA_INVALID_EVENT)),
      m_peerClosed(other.m_peerClosed),
      m_selectOnlyToWait(other.m_selectOnlyToWait),
      m_waitSelected(other.m_waitSelected) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_socket = std::exchange(other.m_socket, INVALID_SOCKET);
        m_event = std::exchange(other.m_event, WSA_INVALID_EVENT);
        m_peerClosed = other.m_peerClosed;
        m_selectOnlyToWait = other.m_selectOnlyToWait;
        m_waitSelected = other.m_waitSelected;
    }
    return *this;
}

void Socket::Close() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    if (m_event != WSA_INVALID_EVENT) ::WSACloseEvent(m_event);
    m_socket = INVALID_SOCKET;
    m_event = WSA_INVALID_EVENT;
    m_peerClosed = false;
    m_selectOnlyToWait = false;
    m_waitSelected = 0;
}

void Socket::SelectEventsOnlyToWait() {
    if (m_socket == INVALID_SOCKET || m_selectOnlyToWait) return;
    if (::WSAEventSelect(m_socket, m_event, 0) == 0) m_selectOnlyToWait = true;
}

bool Socket::SelectForWait(long events) {
    if (!m_selectOnlyToWait || (m_waitSelected & events) == events) return false;
    m_waitSelected = events | FD_CLOSE;
    ::WSAEventSelect(m_socket, m_event, m_waitSelected);
    return true;
}

void Socket::EndWaitSelection() {
    if (!m_waitSelected) return;
    ::WSAEventSelect(m_socket, m_event, 0);
    m_waitSelected = 0;
}

void Socket::ShutdownSend() {
    if (m_socket != INVALID_SOCKET) ::shutdown(m_socket, SD_SEND);
}

void Socket::Abort() {
    if (m_socket == INVALID_SOCKET) return;
    linger now{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof(now));
    Close();
}

// Event selection makes the socket non-blocking; every operation below waits on the event.
bool Socket::Attach(SOCKET socket) {
    Close();
    if (socket == INVALID_SOCKET) return false;
    m_socket = socket;
    m_event = ::WSACreateEvent();
    if (m_event == WSA_INVALID_EVENT || ::WSAEventSelect(m_socket, m_event, kAllEvents) != 0) {
        Close();
        return false;
    }
    BOOL noDelay = TRUE;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    return true;
}

// The cancel event comes first so that it wins over a socket that is always ready.
IoResult Socket::WaitFor(long events, HANDLE cancel, DWORD timeoutMs, int* error) {
    for (;;) {
        HANDLE handles[2] = {cancel, m_event};
        DWORD first = cancel ? 0 : 1;
        DWORD result = ::WaitForMultipleObjects(2 - first, handles + first, FALSE, timeoutMs);
        if (result == WAIT_TIMEOUT) return IoResult::TimedOut;
        if (cancel && result == WAIT_OBJECT_0) return IoResult::Cancelled;
        if (result != WAIT_OBJECT_0 + (1 - first)) return IoResult::Failed;
        WSANETWORKEVENTS fired{};
        if (::WSAEnumNetworkEvents(m_socket, m_event, &fired) != 0) return IoResult::Failed;
        if (fired.lNetworkEvents & FD_CLOSE) m_peerClosed = true;
        if (error && (fired.lNetworkEvents & FD_CONNECT)) *error = fired.iErrorCode[FD_CONNECT_BIT];
        // A close also ends waits for data or room: the next call tells which it was.
        if (fired.lNetworkEvents & (events | FD_CLOSE)) return IoResult::Ok;
    }
}

IoResult Socket::Connect(const sockaddr_in& address, HANDLE cancel, DWORD timeoutMs) {
    if (!Attach(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))) return IoResult::Failed;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return IoResult::Ok;
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return IoResult::Failed;
    int error = 0;
    IoResult waited = WaitFor(FD_CONNECT, cancel, timeoutMs, &error);
    if (waited != IoResult::Ok) return waited;
    return error == 0 && !m_peerClosed ? IoResult::Ok : IoResult::Failed;
}

bool Socket::Listen(uint16_t port) {
    if (!Attach(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_socket, SOMAXCONN) != 0) {
        Close();
        return false;
    }
    return true;
}

uint16_t Socket::LocalPort() const {
    sockaddr_in address{};
    int length = sizeof(address);
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

Socket Socket::Accept(HANDLE cancel) {
    for (;;) {
        SOCKET accepted = ::accept(m_socket, nullptr, nullptr);
        if (accepted != INVALID_SOCKET) return Socket(accepted);  // its own event replaces the inherited one
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return Socket();
        // The accept notice is sent once per re-enabling accept call; one lost between the
        // call and the wait would leave a pending client unanswered for good, so the listener
        // is asked again now and then.
        IoResult waited = WaitFor(FD_ACCEPT, cancel, kAcceptRecheckMs, nullptr);
        if (waited != IoResult::Ok && waited != IoResult::TimedOut) return Socket();
    }
}

IoResult Socket::SendAll(const void* data, size_t size, HANDLE cancel, DWORD timeoutMs) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (IsSignalled(cancel)) return IoResult::Cancelled;
        int part = size > static_cast<size_t>(kChunkLimit) ? kChunkLimit : static_cast<int>(size);
        int sent = ::send(m_socket, bytes, part, 0);
        if (sent > 0) {
            EndWaitSelection();
            bytes += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return IoResult::Failed;
        if (SelectForWait(FD_WRITE)) continue;
        IoResult waited = WaitFor(FD_WRITE, cancel, timeoutMs, nullptr);
        if (waited != IoResult::Ok) return waited;
    }
    return IoResult::Ok;
}

IoResult Socket::Receive(void* buffer, size_t capacity, size_t& got, HANDLE cancel, DWORD timeoutMs,
                         bool lookWhileFlowing) {
    got = 0;
    int part = capacity > static_cast<size_t>(kChunkLimit) ? kChunkLimit : static_cast<int>(capacity);
    if (lookWhileFlowing && m_receives++ % kCancelLookEvery == 0 && IsSignalled(cancel)) return IoResult::Cancelled;
    for (;;) {
        int received = ::recv(m_socket, static_cast<char*>(buffer), part, 0);
        if (received >= 0) EndWaitSelection();
        if (received > 0) {
            got = static_cast<size_t>(received);
            return IoResult::Ok;
        }
        if (received == 0) return EndedInOrder() ? IoResult::Closed : IoResult::Failed;
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return IoResult::Failed;
        if (SelectForWait(FD_READ)) continue;
        IoResult waited = WaitFor(FD_READ, cancel, timeoutMs, nullptr);
        if (waited != IoResult::Ok) return waited;
    }
}

// Under Wine a reset reaches a socket that ever had events selected as a plain end of the
// stream: the Wine server takes the error first, so recv answers 0, FD_CLOSE carries no error
// and SO_ERROR is 0. The connection's state still tells: after the peer's orderly close it is
// half open and has its peer, after a reset it has none.
bool Socket::EndedInOrder() const {
    sockaddr_storage peer{};
    int length = sizeof(peer);
    return ::getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0 ||
           ::WSAGetLastError() != WSAENOTCONN;
}

int Socket::WaitPeerOr(const HANDLE* handles, int count, DWORD timeoutMs) {
    if (m_peerClosed) return -1;
    HANDLE all[MAXIMUM_WAIT_OBJECTS];
    if (count < 0 || count >= MAXIMUM_WAIT_OBJECTS) return -2;
    for (int i = 0; i < count; ++i) all[i] = handles[i];
    all[count] = m_event;
    SelectForWait(FD_READ);
    for (;;) {
        DWORD result = ::WaitForMultipleObjects(count + 1, all, FALSE, timeoutMs);
        if (result < WAIT_OBJECT_0 + static_cast<DWORD>(count)) return static_cast<int>(result - WAIT_OBJECT_0);
        if (result != WAIT_OBJECT_0 + static_cast<DWORD>(count)) return -2;
        WSANETWORKEVENTS fired{};
        if (::WSAEnumNetworkEvents(m_socket, m_event, &fired) != 0) return -2;
        if (fired.lNetworkEvents & FD_CLOSE) {
            m_peerClosed = true;
            return -1;
        }
        // FD_READ stays quiet until the next recv; nothing else needs an answer here.
    }
}

}  // namespace VxNet
