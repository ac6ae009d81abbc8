/*
 * Strips chunked framing from a body with a state machine that survives between reads, so a chunk
 * or its framing may be split anywhere. Decode moves runs of data itself and hands each framing
 * byte to Step, which checks it and picks the next state. For "5\r\nhello\r\n0\r\n\r\n" it yields
 * the five bytes "hello" and ends in Done. A broken state is final: later calls keep failing.
 */
#include "ChunkedDecoder.h"

#include <cstring>

#include "HttpAnswer.h"

namespace VxNet {

namespace {

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

bool ChunkedDecoder::Decode(char* data, size_t size, size_t& decoded) {
    decoded = 0;
    size_t at = 0;
    while (at < size && m_state != State::Broken && m_state != State::Done) {
        if (m_state == State::Data) {
            size_t take = size - at;
            // A chunk may go on past this read; the rest stays counted in m_left for the next
            // call.
            if (take > m_left) take = static_cast<size_t>(m_left);
            // Source and target can overlap in the one buffer, which memmove allows and memcpy
            // does not.
            std::memmove(data + decoded, data + at, take);  // decoded never passes at
            decoded += take;
            at += take;
            m_left -= take;
            if (m_left == 0) m_state = State::DataCr;
            continue;
        }
        if (!Step(data[at++])) m_state = State::Broken;
    }
    // This also catches bytes that come in a later call, since the loop does not run once the
    // state is Done.
    if (m_state == State::Done && at < size) m_state = State::Broken;
    return m_state != State::Broken;
}

bool ChunkedDecoder::Step(char ch) {
    switch (m_state) {
    case State::Size: {
        int value = HexValue(ch);
        if (value >= 0) {
            // Fifteen hex digits fill at most 60 bits, so m_left cannot overflow; leading zeros
            // count too. "1A" gives 1 * 16 + 10 = 26.
            if (++m_digits > kSizeDigits) return false;
            m_left = m_left * 16 + static_cast<uint64_t>(value);
            return true;
        }
        if (m_digits == 0) return false;
        m_lineLength = 0;
        if (ch == '\r') m_state = State::SizeLf;
        else if (ch == ';') m_state = State::Extension;
        else if (ch == ' ' || ch == '\t') m_state = State::SizeSpace;
        else return false;
        return true;
    }
    case State::SizeSpace:  // whitespace may only lead to an extension
        if (ch == ';') m_state = State::Extension;
        else if (ch != ' ' && ch != '\t') return false;
        return true;
    case State::Extension:
        if (ch == '\r') m_state = State::SizeLf;
        else if (ch == '\n' || ++m_lineLength > kLineLimit) return false;
        return true;
    case State::SizeLf:
        if (ch != '\n') return false;
        // A chunk of size zero is the last one and has no data, so trailers or the final empty
        // line follow.
        m_state = m_left ? State::Data : State::TrailerStart;
        return true;
    case State::DataCr:
        if (ch != '\r') return false;
        m_state = State::DataLf;
        return true;
    case State::DataLf:
        if (ch != '\n') return false;
        m_state = State::Size;
        // The next size line builds on these, so the digit count and size must start from zero.
        m_digits = 0;
        m_left = 0;
        return true;
    case State::TrailerStart:  // a trailer is a field line: a token, a colon, a value
        // Reset once for each trailer line; the count then runs on through name and value, so the
        // limit covers both. A '\r' here is the empty line that ends the body.
        m_lineLength = 0;
        if (ch == '\r') m_state = State::FinalLf;
        else if (HttpAnswer::IsTokenChar(static_cast<unsigned char>(ch))) m_state = State::TrailerName;
        else return false;
        return true;
    case State::TrailerName:
        if (ch == ':') m_state = State::Trailer;
        else if (!HttpAnswer::IsTokenChar(static_cast<unsigned char>(ch)) || ++m_lineLength > kLineLimit) return false;
        return true;
    case State::Trailer:
        if (ch == '\r') m_state = State::TrailerLf;
        else if (ch == '\n' || ch == '\0' || ++m_lineLength > kLineLimit) return false;
        return true;
    case State::TrailerLf:
        if (ch != '\n') return false;
        m_state = State::TrailerStart;
        return true;
    case State::FinalLf:
        if (ch != '\n') return false;
        m_state = State::Done;
        return true;
    // Data is handled in Decode, whose loop also stops at Done and Broken, so no framing byte is
    // expected in these states.
    default:
        return false;
    }
}

}  // namespace VxNet
