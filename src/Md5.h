// The MD5 message digest of RFC 1321, and the digest of a whole file as hexadecimal text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class MD5_CTX {
public:
    MD5_CTX();
    virtual ~MD5_CTX();

    void Update(const unsigned char* input, unsigned int count);
    // Writes the digest, then starts afresh so the object can digest the next message.
    void Final(unsigned char digest[16]);
    void Reset();

private:
    void Transform(const unsigned char block[64]);
    static void Encode(unsigned char* output, const uint32_t* input, unsigned int length);
    static void Decode(uint32_t* output, const unsigned char* input, unsigned int length);

    uint32_t m_state[4];
    uint32_t m_count[2];  // bits digested, low word first
    unsigned char m_buffer[64];
    unsigned char m_padding[64];
};

// 32 lower-case hexadecimal digits of the file's digest; FALSE (out untouched) when the file
// cannot be opened. Not for two threads at once: the context is shared.
BOOL GetFileMD5(const char* path, std::string& out);
