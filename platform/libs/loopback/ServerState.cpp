/*
 * Holds what the loopback server's connections share. One lock guards the private members, and
 * methods hand out copies, or shared references for installers, so callers read without holding
 * it. Scripts and changing files keep a counter per target that moves on with each request, so an
 * answer depends on the order in which requests arrive.
 */
#include "ServerState.h"

#include "DemoInstaller.h"

namespace VxDemo {

namespace {
constexpr uint64_t kCacheLimit = 256ull * 1024 * 1024;
}

void ServerState::Record(const RequestRecord& record) {
    VxNet::Lock lock(m_lock);
    m_requests.push_back(record);
}

std::vector<RequestRecord> ServerState::Requests() {
    VxNet::Lock lock(m_lock);
    return m_requests;
}

UpdateOffer ServerState::Offer() {
    VxNet::Lock lock(m_lock);
    return m_offer;
}

void ServerState::SetOffer(const UpdateOffer& offer) {
    VxNet::Lock lock(m_lock);
    m_offer = offer;
}

void ServerState::HoldBegins() {
    VxNet::Lock lock(m_lock);
    ++m_held;
}

void ServerState::HoldEnds() {
    VxNet::Lock lock(m_lock);
    --m_held;
}

int ServerState::HeldNow() {
    VxNet::Lock lock(m_lock);
    return m_held;
}

void ServerState::SetScript(const std::string& target, const std::vector<std::string>& answers) {
    VxNet::Lock lock(m_lock);
    // Setting a target's script again starts it over at the first answer.
    m_scripts[target] = std::make_pair(answers, size_t{0});
}

bool ServerState::NextScripted(const std::string& target, std::string& answer) {
    VxNet::Lock lock(m_lock);
    auto found = m_scripts.find(target);
    // An empty list counts as no script, which also keeps size() - 1 below from wrapping around.
    if (found == m_scripts.end() || found->second.first.empty()) return false;
    auto& script = found->second;
    // With two answers the counter gives indexes 0 and 1; a third request finds 2, which is past
    // the end, and gets index 1 again.
    answer = script.first[script.second < script.first.size() ? script.second : script.first.size() - 1];
    ++script.second;
    return true;
}

int ServerState::NextVersion(const std::string& target) {
    VxNet::Lock lock(m_lock);
    return m_versionRequests[target]++ == 0 ? 0 : 1;
}

std::shared_ptr<const std::vector<uint8_t>> ServerState::Installer(const std::wstring& name, uint64_t size) {
    auto key = std::make_pair(name, size);
    {
        VxNet::Lock lock(m_lock);
        auto found = m_installers.find(key);
        if (found != m_installers.end()) return found->second;
    }
    // Generated outside the lock: two first requests may both build it, which is harmless.
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
    for (uint64_t i = 0; i < size; ++i) (*bytes)[static_cast<size_t>(i)] = InstallerByte(name, i);
    VxNet::Lock lock(m_lock);
    // Checked before adding: with 200 MB kept, a new 100 MB file empties the whole cache first. A
    // file over the limit is still kept, alone, until the next one is added.
    if (m_cachedBytes + size > kCacheLimit) {
        m_installers.clear();  // connections still sending keep their own reference
        m_cachedBytes = 0;
    }
    m_installers[key] = bytes;
    m_cachedBytes += size;
    return bytes;
}

}  // namespace VxDemo
