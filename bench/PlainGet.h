// What the download benchmarks share: a clock, the raw baseline they measure against (one
// blocking Winsock GET from the loopback server with the body written to a file as it
// arrives), and the rounds that run it against the measured arm.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "Xldl.h"

namespace VxBench {

inline double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds for the whole body of `path`, or -1 when it did not arrive as `size` bytes.
inline double PlainGet(uint16_t port, const std::string& path, uint64_t size, const std::wstring& target) {
    double start = Now();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        closesocket(s);
        return -1;
    }
    std::string request = "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(s, request.data(), static_cast<int>(request.size()), 0);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    std::string head;
    uint64_t body = 0;
    int got;
    while ((got = recv(s, buffer.get(), 256 * 1024, 0)) > 0) {
        const char* data = buffer.get();
        size_t length = static_cast<size_t>(got);
        if (head.find("\r\n\r\n") == std::string::npos) {
            size_t before = head.size();
            head.append(data, length);
            size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            data += end + 4 - before;
            length -= end + 4 - before;
        }
        DWORD written = 0;
        WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr);
        body += length;
    }
    CloseHandle(file);
    closesocket(s);
    return body == size ? Now() - start : -1;
}

// Tells when the engine's transfers end without polling against them: a poller on a 1 ms
// period takes the engine's locks against every chunk the transfer records and costs it about
// a tenth of its speed, while the program's pages ask only twice a second. The engine sets the
// event its test hook was given right after a task turned complete, paused or failed; a look
// every 500 ms covers a wake-up for another task. Make it once xldl.dll is loaded, and end
// it before the DLL is unloaded.
class EngineEnd {
public:
    EngineEnd()
        : m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_hook(reinterpret_cast<XLTest_SetEndEvent_t>(
              reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"xldl.dll"), "XLTest_SetEndEvent")))),
          m_hooked(m_event && m_hook && m_hook(m_event)) {}
    ~EngineEnd() {
        if (m_hooked) m_hook(nullptr);
        if (m_event) ::CloseHandle(m_event);
    }
    EngineEnd(const EngineEnd&) = delete;
    EngineEnd& operator=(const EngineEnd&) = delete;

    template <typename Ended>
    void WaitUntil(Ended ended) {
        while (!ended()) ::WaitForSingleObject(m_event, m_hooked ? 500 : 1);
    }

private:
    HANDLE m_event;
    XLTest_SetEndEvent_t m_hook;
    bool m_hooked;
};

// Both arms once unmeasured (the server builds the file, code and threads warm up), then
// `rounds` rounds with the order swapped every round: on this shared disk and scheduler the
// first transfer after the deletions of a round is not the second one's equal. Each function
// deletes its own file first and answers seconds, or -1 on failure; false on the first failure.
template <typename Plain, typename Arm>
bool AlternateRounds(int rounds, Plain plain, Arm arm, std::vector<double>& plains, std::vector<double>& arms) {
    if (plain() < 0 || arm() < 0) return false;
    for (int round = 0; round < rounds; ++round) {
        double plainSeconds = 0, armSeconds = 0;
        if (round % 2 == 0) {
            plainSeconds = plain();
            armSeconds = arm();
        } else {
            armSeconds = arm();
            plainSeconds = plain();
        }
        if (plainSeconds < 0 || armSeconds < 0) return false;
        plains.push_back(plainSeconds);
        arms.push_back(armSeconds);
    }
    return true;
}

// The median of the rounds' own ratios. The load of this machine swings threefold within a run,
// more than the arms differ; the two transfers of one round run back to back under much the
// same load, so their ratio keeps what a ratio of the two medians loses to the swings.
inline double MedianRatio(const std::vector<double>& arms, const std::vector<double>& plains) {
    std::vector<double> ratios;
    for (size_t i = 0; i < arms.size() && i < plains.size(); ++i) ratios.push_back(arms[i] / plains[i]);
    return Median(ratios);
}

// Prints every round, the medians with their rates and the median of the rounds' ratios;
// `arm` names the measured side ("xldl", "manager") and `label` how a round calls it.
inline void ReportRounds(const char* label, const char* arm, double goal, const std::vector<double>& plains,
                         const std::vector<double>& arms, uint64_t size) {
    for (size_t round = 0; round < arms.size() && round < plains.size(); ++round)
        std::printf("round %d: plain GET %.1f ms, %s %.1f ms\n", static_cast<int>(round + 1), plains[round] * 1000,
                    label, arms[round] * 1000);
    // Medians: the machine is shared, and one lucky or unlucky round says little.
    double medianPlain = Median(plains), medianArm = Median(arms);
    double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("50 MB: plain GET %.1f ms (%.0f MB/s), %s %.1f ms (%.0f MB/s)\n", medianPlain * 1000, mb / medianPlain,
                label, medianArm * 1000, mb / medianArm);
    std::printf("ratio %s/plain: %.3f (goal <= %.1f), median of the rounds' ratios\n", arm, MedianRatio(arms, plains),
                goal);
}

}  // namespace VxBench
