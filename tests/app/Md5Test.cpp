// The MD5 digest against RFC 1321's suite, and whole files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Md5.h"
#include "ScratchFolder.h"

namespace {

// Two lowercase digits per byte, so the 0x0c that opens the digest of "a" becomes "0c". Each
// snprintf also writes a terminator, which the next pair overwrites; the last one lands in
// text[32], hence 33 characters.
std::string Hex(const unsigned char digest[16])
{
    char text[33];
    for (int i = 0; i < 16; ++i) std::snprintf(&text[i * 2], 3, "%02x", digest[i]);
    return std::string(text, 32);
}

// The context comes in by reference and is not reset here, so bytes left from an earlier Update
// without a Final would count towards this digest.
std::string Digest(MD5_CTX& context, const std::string& message)
{
    context.Update(reinterpret_cast<const unsigned char*>(message.data()), static_cast<unsigned>(message.size()));
    unsigned char digest[16];
    context.Final(digest);
    return Hex(digest);
}

struct Rfc1321Case {
    const char* message;
    const char* digest;
};

// The file tests below pick entries 2 ("abc") and 6 (80 digits) by index, so a new case belongs at
// the end.
const Rfc1321Case kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, GivesTheDigestsOfRfc1321sSuiteWithOneContext)
{
    MD5_CTX context;  // Final starts it afresh for each message
    for (const Rfc1321Case& c : kSuite) EXPECT_EQ(Digest(context, c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, PiecesFedAcrossBlockEdgesGiveTheSameDigest)
{
    const std::string message(1000, 'q');
    MD5_CTX whole, pieces;
    const std::string expected = Digest(whole, message);
    // MD5 works on 64-byte blocks. Steps of 37 cross their edges at shifting offsets: the second
    // piece covers bytes 37 to 73. After 27 pieces 999 bytes are in, and the last piece is a
    // single byte.
    for (size_t i = 0; i < message.size(); i += 37)
        pieces.Update(reinterpret_cast<const unsigned char*>(&message[i]), static_cast<unsigned>(std::min<size_t>(37, message.size() - i)));
    unsigned char digest[16];
    pieces.Final(digest);
    EXPECT_EQ(Hex(digest), expected);
}

// Cuts each wide character down to one char, so it keeps only ASCII paths intact.
std::string Narrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

void WriteFile(const std::wstring& path, const std::string& bytes)
{
    // Binary mode, so that no newline is translated and the file holds exactly the bytes given.
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

TEST(FileMd5, DigestsFilesOneAfterAnotherIndependently)
{
    VxTest::ScratchFolder folder;
    WriteFile(folder / L"abc.txt", "abc");
    WriteFile(folder / L"long.txt", std::string(kSuite[6].message));
    std::string big;
    for (int i = 0; i < 10; ++i) big += kSuite[6].message;  // 800 bytes: several reads
    WriteFile(folder / L"big.txt", big);
    MD5_CTX reference;
    const std::string bigDigest = Digest(reference, big);

    std::string out;
    ASSERT_TRUE(GetFileMD5(Narrow(folder / L"abc.txt").c_str(), out));
    EXPECT_EQ(out, kSuite[2].digest);
    ASSERT_TRUE(GetFileMD5(Narrow(folder / L"long.txt").c_str(), out));
    EXPECT_EQ(out, kSuite[6].digest);
    ASSERT_TRUE(GetFileMD5(Narrow(folder / L"big.txt").c_str(), out));
    EXPECT_EQ(out, bigDigest);
}

TEST(FileMd5, AnUnopenableFileAnswersFalseAndLeavesTheText)
{
    VxTest::ScratchFolder folder;
    std::string out = "unchanged";
    EXPECT_FALSE(GetFileMD5(Narrow(folder / L"missing.bin").c_str(), out));
    EXPECT_EQ(out, "unchanged");
}

}  // namespace
