// Answers one request on one connection of the loopback server.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HttpRequest.h"
#include "ServerState.h"
#include "Socket.h"

namespace VxDemo {

// How a ranged answer of "download/" breaks its own numbers. Unless named otherwise, its body
// is the file's first bytes, as many as the answer says: resumed, they would splice the file.
enum class RangeFlaw {
    None,
    Multipart,  // multipart/byteranges with a top-level Content-Range too; the right bytes inside
    Padded,     // six stray bytes before the right ones, counted by Content-Length
    Short,      // the right range but for the last byte: "bytes N-(size-2)/size"
    Backwards,  // "bytes N-(N-1)/size"
    Signed,     // "bytes +N-..."
    Spaced,     // "bytes N - M / size"
    Overflow,   // the first byte with more than 18 digits (leading zeros)
    Equals,     // "bytes=N-M/size"
    ZeroTotal,  // "bytes N-M/0"
    Twice,      // two Content-Range headers: the body's "bytes 0-..." and then the asked one
    StarTotal,  // "bytes N-(size-1)/*": the right bytes, the total left to the client
};

// How an installer's Content-Length is spelled.
enum class LengthFlaw {
    None,
    Two,       // "N" and then a header "N/2"
    List,      // "N, N/2"
    Same,      // "N, N" and then "N" again: one length all the same
    Signed,    // "+N"
    Overflow,  // "N" with leading zeros to more than 18 digits
};

// The variant segments between "download/" (or "update/") and the file name.
struct TransferVariant {
    bool throttled = false;
    bool held = false;
    bool dropped = false;
    bool missing = false;
    bool noRange = false;
    bool garbled = false;  // update manifests only
    uint64_t size = 0;     // 0: the content rule's own size
    bool changed = false;  // later requests get a second version of the same size
    bool grown = false;    // later requests get a larger second version
    bool noIfRange = false;
    bool weakTag = false;
    bool chunked = false;
    bool badChunk = false;  // chunked, a malformed chunk at the middle
    bool stalled = false;
    bool unsatisfiable = false;
    bool unsized = false;       // neither a length nor chunks: the close ends the body
    bool reset = false;         // the connection is reset at the middle instead of closed
    bool offRange = false;      // a Range gets a 206 from half the asked offset
    bool trailing = false;      // a line end follows the announced body
    bool noValidator = false;   // neither ETag nor Last-Modified
    bool noTag = false;         // Last-Modified without an ETag
    bool dated = false;         // a Date a day after Last-Modified: the date is a strong validator
    RangeFlaw rangeFlaw = RangeFlaw::None;
    LengthFlaw lengthFlaw = LengthFlaw::None;
    bool tailOnly = false;   // a Range gets 200, same validators, with the asked tail alone
    bool tailChunked = false;  // that tail chunked (the first answer has its length)
    bool interim = false;    // 100, 102 and 103 answers come before the real one
    bool switching = false;  // a 101 comes before the real answer
    bool empty = false;      // the file has no bytes; the connection stays open after the head
    bool trickled = false;   // the head comes a byte at a time
};

// False for a segment that names no variant.
bool ParseVariant(const std::vector<std::string>& segments, size_t first, size_t end, TransferVariant& variant);

class RequestHandler {
public:
    RequestHandler(VxNet::Socket& socket, ServerState& state) : m_socket(socket), m_state(state) {}
    void Serve();

private:
    bool ReadHead(std::string& head, bool& anything);
    bool ServeScripted();
    void Route(const std::vector<std::string>& segments);
    void ServeUpdate(const std::vector<std::string>& segments);
    void ServeFile(const std::vector<std::string>& segments);
    bool ServeRedirect(const std::vector<std::string>& segments);
    void ServeInstaller(const std::wstring& name, const TransferVariant& variant, uint64_t defaultSize);
    void SendBody(const std::vector<uint8_t>& data, uint64_t from, uint64_t to, const TransferVariant& variant);
    void SendFlawedRange(const std::vector<uint8_t>& data, uint64_t from, uint64_t size, const std::string& validators,
                         RangeFlaw flaw);
    bool SendPiece(const uint8_t* data, size_t size, bool chunked, size_t index);
    bool SendRaw(const std::string& text);
    bool WaitForRelease();
    void WaitForStop();
    void SendText(int status, const char* type, const std::string& body, const std::string& extraHeaders = "");
    // A length of kChunkedLength announces a chunked body instead of a Content-Length, one of
    // kUnsizedLength neither.
    bool SendHead(int status, const char* type, uint64_t length, const std::string& extraHeaders);
    std::string LengthHeaders(uint64_t length) const;
    bool SendTrickled(const std::string& text);

    VxNet::Socket& m_socket;  // not owned: the connection thread's
    ServerState& m_state;     // not owned: the server's
    HttpRequest m_request;
    bool m_headOnly = false;
    TransferVariant m_answerFlaws;  // the installer's: how its head is spelled and sent
    RequestRecord m_record;
};

}  // namespace VxDemo
