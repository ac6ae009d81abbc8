// Decodes a body sent with "Transfer-Encoding: chunked" in place: each read's bytes go in,
// the data bytes among them come out at the front of the same buffer. Sizes, extensions and
// trailers are checked strictly, so a broken stream fails instead of passing framing off as data;
// so does a byte after the last chunk, where the answer should have ended.
#pragma once
#include <cstddef>
#include <cstdint>

namespace VxNet {

class ChunkedDecoder {
public:
    static constexpr int kSizeDigits = 15;  // a chunk of 2^60 bytes is no chunk of ours
    static constexpr size_t kLineLimit = 4096;  // of an extension or trailer line

    // Moves the data bytes of `data[0, size)` to its front and answers how many in `decoded`;
    // false once the framing is broken or a byte follows the last chunk.
    bool Decode(char* data, size_t size, size_t& decoded);
    // The last chunk and its trailers have arrived.
    bool Done() const { return m_state == State::Done; }

private:
    enum class State { Size, SizeSpace, Extension, SizeLf, Data, DataCr, DataLf, TrailerStart, TrailerName, Trailer, TrailerLf, FinalLf, Done, Broken };

    bool Step(char ch);  // one framing byte

    State m_state = State::Size;
    uint64_t m_left = 0;  // size of the chunk being read, then what is left of its data
    int m_digits = 0;
    size_t m_lineLength = 0;  // of an extension or trailer line, which must stay short
};

}  // namespace VxNet
