// What the web view tests share: a one-thread loopback HTTP server with fixed pages, the
// view's call log as lines, and a recorder of the view's client and buffer notices.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "wke.h"

namespace WkeTest {

// Serves fixed bodies by path on 127.0.0.1 at a free port, one request per connection.
class PageServer {
public:
    // When the constructor returns, the port is known and the socket is listening, so Url can be
    // used at once. A connection made before the thread reaches accept waits in the queue.
    explicit PageServer(std::map<std::string, std::string> pages) : m_pages(std::move(pages))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the address lets the system choose a free port, so servers in parallel runs do
        // not collide; getsockname then tells which it is.
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread normally sits blocked in accept, where the flag alone would not wake it. Closing
    // the listener makes accept fail and Serve return. The join must come before WSACleanup and
    // before the members that the thread uses go away.
    ~PageServer()
    {
        m_stop = true;
        closesocket(m_listener);
        m_thread.join();
        WSACleanup();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::wstring Url(const std::string& path) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(m_port) + std::wstring(path.begin(), path.end());
    }
    // Counts every answered connection, 404s included. It is atomic because the server thread
    // writes it while a test reads it.
    int Requests() const { return m_requests; }

private:
    void Serve()
    {
        while (!m_stop) {
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[4096];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers, or until the client closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                int n = recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                request.append(buffer, n);
            }
            // Counted before the answer is sent, so a client that has its answer already finds
            // itself in the count.
            ++m_requests;
            // Skips "GET " and cuts at the next space. In "GET /page.html HTTP/1.1" that space is
            // at 14, so 14 - 4 = 10 characters remain: "/page.html".
            std::string path = request.substr(4, request.find(' ', 4) - 4);
            auto found = m_pages.find(path);
            std::string response = found == m_pages.end()
                                       ? std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                                       : "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(found->second.size()) +
                                             "\r\n\r\n" + found->second;
            send(client, response.data(), static_cast<int>(response.size()), 0);
            // Ends the sending side first, so the client gets the whole answer and then the end of
            // the stream.
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    // Keys are paths with their leading slash. The map is not changed once the thread runs, so it
    // needs no lock.
    std::map<std::string, std::string> m_pages;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// Splits a copy of the log text, so later calls on the view do not change the lines returned. A
// line break at the end adds no empty line.
inline std::vector<std::wstring> CallLog(wkeWebView* view)
{
    std::vector<std::wstring> lines;
    std::wstringstream text(wkeTestGetCallLog(view));
    std::wstring line;
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
}

// The slot numbers of the log, in order.
inline std::vector<int> CallSlots(wkeWebView* view)
{
    std::vector<int> slots;
    for (const std::wstring& line : CallLog(view)) {
        // A line that begins with 19 gives 19, as _wtoi stops at the first character that is not a
        // digit. Lines such as "script: ..." do not start with a digit and are passed over.
        if (!line.empty() && iswdigit(line[0])) slots.push_back(_wtoi(line.c_str()));
    }
    return slots;
}

inline int CountLines(wkeWebView* view, const std::wstring& prefix)
{
    int count = 0;
    // The comparison covers only the prefix's length, and a line shorter than the prefix does not
    // match. Each match adds 1.
    for (const std::wstring& line : CallLog(view)) count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// Records what a view tells its client and buffer handlers, as "url:", "title:" and "buffer" lines.
class NoticeRecorder : public _wkeBufHandler {
public:
    NoticeRecorder()
    {
        m_client.handler.onTitleChanged = &OnTitle;
        m_client.handler.onURLChanged = &OnUrl;
        m_client.owner = this;
    }
    // The view is given pointers into this object, so the recorder must outlive the view's last
    // notice and must not move.
    void Attach(wkeWebView* view)
    {
        view->setClientHandler(&m_client.handler);
        view->setBufHandler(this);
    }
    // The area is ignored: tests check only how often and in what order buffer notices come.
    void onBufUpdated(const HDC, int, int, int, int) override { notices.push_back(L"buffer"); }

    std::vector<std::wstring> notices;

private:
    // The view hands back the record's address: the record leads with the handler.
    struct ClientRecord {
        // Must stay the first member, because Of casts the handler's address straight back to the
        // record.
        wkeClientHandler handler;
        NoticeRecorder* owner;
    };
    static NoticeRecorder* Of(const wkeClientHandler* handler) { return reinterpret_cast<const ClientRecord*>(handler)->owner; }
    // The handler holds plain function pointers, which carry no this, so the callbacks are static
    // and find their recorder through Of.
    static void WKE_CALL OnTitle(const wkeClientHandler* handler, const wkeString title)
    {
        Of(handler)->notices.push_back(std::wstring(L"title:") + wkeToStringW(title));
    }
    static void WKE_CALL OnUrl(const wkeClientHandler* handler, const wkeString url)
    {
        Of(handler)->notices.push_back(std::wstring(L"url:") + wkeToStringW(url));
    }

    ClientRecord m_client{};
};

// A page file in the temporary folder, removed with the object.
class PageFile {
public:
    // The process id in the name keeps parallel runs apart, and CREATE_ALWAYS replaces a file left
    // from before. The content is written byte for byte, so a byte order mark is kept.
    PageFile(const std::wstring& name, const std::string& content)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"vx-wke-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
        HANDLE file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        // The file was opened without sharing, so it must be closed before a view can read it.
        CloseHandle(file);
    }
    ~PageFile() { DeleteFileW(m_path.c_str()); }
    // A copy would delete the file while the other object still names it.
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace WkeTest
