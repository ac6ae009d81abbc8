// What the loopback server's connections share: the stop and release signals, the request
// journal tests read, the update offer and the generated installers.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoContent.h"
#include "OwnedHandle.h"

namespace VxDemo {

struct RequestRecord {
    std::string method;
    std::string target;
    int64_t rangeStart = -1;
    std::string ifRange;
    std::string head;  // the whole request head, as received
    int status = 0;
};

class ServerState {
public:
    VxNet::OwnedHandle stopEvent = VxNet::MakeManualEvent();
    VxNet::OwnedHandle releaseEvent = VxNet::MakeManualEvent();  // signalled: held bodies flow
    std::wstring contentFolder;  // static files; empty for none
    std::string rootUrl;         // "http://127.0.0.1:<port>/", set before the first connection

    void Record(const RequestRecord& record);
    std::vector<RequestRecord> Requests();

    UpdateOffer Offer();
    void SetOffer(const UpdateOffer& offer);

    void HoldBegins();
    void HoldEnds();
    int HeldNow();

    // The installer's bytes, generated once per name and size and kept for later requests,
    // so that serving a large file costs copies, not the content rule per byte.
    std::shared_ptr<const std::vector<uint8_t>> Installer(const std::wstring& name, uint64_t size);

    // Answers a test wrote for one request target, byte for byte: the first request gets the
    // first, each later one the next, and the last repeats.
    void SetScript(const std::string& target, const std::vector<std::string>& answers);
    bool NextScripted(const std::string& target, std::string& answer);

    // The version of a changing file this request gets: 0 for the first request of the
    // target, 1 for every later one.
    int NextVersion(const std::string& target);

private:
    VxNet::CriticalSection m_lock;
    std::vector<RequestRecord> m_requests;
    UpdateOffer m_offer;
    int m_held = 0;
    std::map<std::pair<std::wstring, uint64_t>, std::shared_ptr<const std::vector<uint8_t>>> m_installers;
    uint64_t m_cachedBytes = 0;
    std::map<std::string, int> m_versionRequests;
    std::map<std::string, std::pair<std::vector<std::string>, size_t>> m_scripts;  // answers, the next one
};

}  // namespace VxDemo
