// A TCP socket driven by events, so that every wait can also end on a cancel event (a stopped
// download, a server shutting down) instead of blocking in recv until the peer speaks.
#pragma once
#include <winsock2.h>

#include <cstddef>
#include <cstdint>

namespace VxNet {

enum class IoResult { Ok, Closed, Failed, Cancelled, TimedOut };

class Socket {
public:
    Socket() = default;
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const { return m_socket != INVALID_SOCKET; }
    void Close();
    // Ends our direction of the stream; the peer reads what was sent, then sees the end.
    void ShutdownSend();
    // Closes with a reset instead of an orderly end: the peer sees its stream broken.
    void Abort();

    // Client side: connects to the address; `cancel` may be null.
    IoResult Connect(const sockaddr_in& address, HANDLE cancel, DWORD timeoutMs);

    // Server side: listens on 127.0.0.1 at `port` (0 picks a free one).
    bool Listen(uint16_t port);
    uint16_t LocalPort() const;
    // Answers an open socket, or a closed one when cancelled or failed.
    Socket Accept(HANDLE cancel);

    IoResult SendAll(const void* data, size_t size, HANDLE cancel, DWORD timeoutMs);
    // Ok with got > 0, Closed when the peer ended the stream in order, Failed when it was
    // broken off (reset) or failed otherwise. While data keeps arriving,
    // `cancel` is looked at every few calls only (each look is a trip to the Wine server), or
    // never when the caller notices stops between receives itself (`lookWhileFlowing` false);
    // a wait for data always ends on it at once.
    IoResult Receive(void* buffer, size_t capacity, size_t& got, HANDLE cancel, DWORD timeoutMs,
                     bool lookWhileFlowing = true);

    // From now on the socket asks for readiness notices only while a call waits for one. Under
    // Wine a socket with events selected has the Wine server watch it for every arrival, so a
    // stream's data competes with its sender for that one server: a loopback download took 5
    // to 10% longer with its events selected throughout.
    void SelectEventsOnlyToWait();

    // Waits while the peer stays connected: answers the index of the first of `handles` that is
    // signalled, -1 when the peer closed, -2 on time-out or failure. Incoming data is left unread.
    int WaitPeerOr(const HANDLE* handles, int count, DWORD timeoutMs);

private:
    explicit Socket(SOCKET socket);
    bool Attach(SOCKET socket);
    IoResult WaitFor(long events, HANDLE cancel, DWORD timeoutMs, int* error);
    // When events are selected only to wait: selects these (and FD_CLOSE) and answers true when
    // the caller must try its call once more before waiting, as what happened before the
    // selection may signal nothing.
    bool SelectForWait(long events);
    void EndWaitSelection();
    bool EndedInOrder() const;

    SOCKET m_socket = INVALID_SOCKET;  // owned
    WSAEVENT m_event = WSA_INVALID_EVENT;  // owned
    bool m_peerClosed = false;
    bool m_selectOnlyToWait = false;
    long m_waitSelected = 0;  // the events selected for the wait under way, in that mode
    unsigned m_receives = 0;
};

// True once the event is signalled; a null event is never signalled.
inline bool IsSignalled(HANDLE event) { return event && ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace VxNet
