/*
 * Digests a message in 64-byte blocks. Update keeps a partial block in m_buffer and sends full
 * ones to Transform, which mixes them into the four state words; Final pads the message, appends
 * its length and writes the state out. GetFileMD5 drives this over a file and turns the sixteen
 * bytes into text.
 */
#include "Md5.h"

#include <cstdio>
#include <cstring>

#include "vx/OwnedHandle.h"

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; kRounds uses 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
// F takes the bits of y where x is set and those of z elsewhere; in G, z chooses between x and y.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

using RoundFunction = uint32_t (*)(uint32_t, uint32_t, uint32_t);

// Per round: the function, the message word of each step (start and stride) and the shifts.
struct Round {
    RoundFunction f;
    int firstWord, wordStride;
    int shifts[4];
};
const Round kRounds[4] = {{F, 0, 1, {7, 12, 17, 22}},
                          {G, 1, 5, {5, 9, 14, 20}},
                          {H, 5, 3, {4, 11, 16, 23}},
                          {I, 0, 7, {6, 10, 15, 21}}};

// T[i] = floor(2^32 * abs(sin(i + 1))), as RFC 1321 tabulates it.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

MD5_CTX::MD5_CTX()
{
    std::memset(m_padding, 0, sizeof(m_padding));
    m_padding[0] = 0x80;
    Reset();
}

MD5_CTX::~MD5_CTX() = default;

void MD5_CTX::Reset()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

void MD5_CTX::Update(const unsigned char* input, unsigned int count)
{
    // Bytes waiting in m_buffer: after 100 bytes the count is 800 bits, and 100 & 63 gives 36.
    unsigned int index = (m_count[0] >> 3) & 0x3F;
    // This shift drops the top three bits of count, which the shift by 29 adds to the high word:
    // 0x20000000 bytes give bits 0 and a high word of 1. A sum below bits means the low word
    // wrapped.
    const uint32_t bits = static_cast<uint32_t>(count) << 3;
    m_count[0] += bits;
    if (m_count[0] < bits) ++m_count[1];
    m_count[1] += static_cast<uint32_t>(count) >> 29;

    const unsigned int partLength = 64 - index;
    unsigned int i = 0;
    if (count >= partLength) {
        std::memcpy(&m_buffer[index], input, partLength);
        Transform(m_buffer);
        // With 36 bytes waiting and 100 arriving, 28 complete the buffer, 64 are transformed
        // straight from input and 8 go to the buffer's start.
        for (i = partLength; i + 63 < count; i += 64) Transform(&input[i]);
        index = 0;
    }
    std::memcpy(&m_buffer[index], &input[i], count - i);
}

void MD5_CTX::Final(unsigned char digest[16])
{
    unsigned char bits[8];
    // Taken before padding, because Update counts the padding bytes too.
    Encode(bits, m_count, 8);
    const unsigned int index = (m_count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64 so that the 8 length bytes end a block: index 3 needs 53, index 60
    // needs 60. The result runs from 1 to 64, the size of m_padding.
    const unsigned int padLength = index < 56 ? 56 - index : 120 - index;
    Update(m_padding, padLength);
    Update(bits, 8);
    Encode(digest, m_state, 16);
    // Nothing of the message may stay behind in the object.
    std::memset(m_state, 0, sizeof(m_state));
    std::memset(m_buffer, 0, sizeof(m_buffer));
    Reset();
}

void MD5_CTX::Transform(const unsigned char block[64])
{
    uint32_t words[16];
    Decode(words, block, 64);
    uint32_t v[4] = {m_state[0], m_state[1], m_state[2], m_state[3]};  // a, b, c, d
    for (int round = 0; round < 4; ++round) {
        const Round& r = kRounds[round];
        for (int step = 0; step < 16; ++step) {
            // The strides are odd, so a round uses each of the sixteen words once; the second
            // round takes 1, 6, 11, 0 and so on.
            const int k = (r.firstWord + r.wordStride * step) & 15;
            const int i = round * 16 + step;
            const uint32_t sum = v[0] + r.f(v[1], v[2], v[3]) + words[k] + kSines[i];
            const uint32_t next = v[1] + RotateLeft(sum, r.shifts[step & 3]);
            v[0] = v[3];
            v[3] = v[2];
            v[2] = v[1];
            v[1] = next;
        }
    }
    for (int i = 0; i < 4; ++i) m_state[i] += v[i];
    std::memset(words, 0, sizeof(words));
}

// Low byte first on any machine: 0x67452301 becomes 01 23 45 67. length counts bytes and must be a
// multiple of four.
void MD5_CTX::Encode(unsigned char* output, const uint32_t* input, unsigned int length)
{
    for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

void MD5_CTX::Decode(uint32_t* output, const unsigned char* input, unsigned int length)
{
    for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<uint32_t>(input[j]) | (static_cast<uint32_t>(input[j + 1]) << 8) |
                    (static_cast<uint32_t>(input[j + 2]) << 16) | (static_cast<uint32_t>(input[j + 3]) << 24);
    }
}

BOOL GetFileMD5(const char* path, std::string& out)
{
    const HANDLE hFile = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    vx::KernelHandle file(hFile);
    // Static, so it relies on Final having reset it for the next call.
    static MD5_CTX context;
    unsigned char block[260];
    DWORD read = 0;
    while (::ReadFile(file.get(), block, sizeof(block), &read, nullptr) && read > 0) context.Update(block, read);
    unsigned char digest[16];
    context.Final(digest);
    char text[33];
    // Each call writes two digits and a null that the next pair overwrites; the last null lands in
    // text[32].
    for (int i = 0; i < 16; ++i) std::snprintf(&text[i * 2], 3, "%02x", digest[i]);
    out.assign(text, 32);
    return TRUE;
}
