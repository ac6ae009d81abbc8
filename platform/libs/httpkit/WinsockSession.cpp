/*
 * Starts Winsock 2.2 for one object's lifetime; only a successful start is balanced by WSACleanup.
 */
#include "WinsockSession.h"

#include <winsock2.h>

namespace VxNet {

WinsockSession::WinsockSession() {
    WSADATA data;
    m_ready = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
    if (m_ready) ::WSACleanup();
}

}  // namespace VxNet
