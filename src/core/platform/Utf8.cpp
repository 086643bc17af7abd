/*
 * Encodes UTF-16 text as UTF-8 and measures the encoded size with the same rules, so a caller can
 * size a buffer with utf8Length() before filling it with appendUtf8(). Runs of ASCII are copied in
 * blocks, and other units are encoded one code point at a time. A surrogate without its partner
 * becomes one '?' byte in both functions.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

namespace {

// How many code units from `in` on are ASCII, as most of a filled text is,
// counted in blocks (eight at a time with SSE2); the rest is looked at one
// by one.
qsizetype asciiBlocks(const char16_t *in, const char16_t *end)
{
    qsizetype count = 0;
#if defined(__SSE2__)
    // A unit is ASCII exactly when its bits above the low seven are zero, and this mask selects
    // those bits in each 16-bit lane.
    const __m128i notAscii = _mm_set1_epi16(short(0xff80));
    while (end - in - count >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + count));
        // The byte mask is 0xffff only when all 16 bytes compared equal to zero, meaning all eight
        // units are ASCII.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, notAscii), _mm_setzero_si128())) != 0xffff)
            break;
        count += 8;
    }
#else
    while (end - in - count >= 4) {
        std::uint64_t units;
        std::memcpy(&units, in + count, sizeof units);
        // Four 16-bit units fit in one 64-bit word, and the mask tests the high bits of each unit
        // at once.
        if (units & 0xff80ff80ff80ff80u)
            break;
        count += 4;
    }
#endif
    return count;
}

// Whether the code unit at `in` begins a surrogate pair.
bool beginsPair(const char16_t *in, const char16_t *end)
{
    // The length check comes before in[1] is read, so a high surrogate at the very end is never
    // paired.
    return in[0] >= 0xd800 && in[0] < 0xdc00 && end - in >= 2 && in[1] >= 0xdc00 && in[1] <= 0xdfff;
}

} // namespace

// out must have room for utf8Length(text) bytes. No terminating null is written, and the returned
// pointer is just past the last byte.
char *appendUtf8(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in != end) {
        const qsizetype ascii = asciiBlocks(in, end);
        for (qsizetype i = 0; i < ascii; ++i)
            out[i] = char(in[i]);
        out += ascii;
        in += ascii;
        if (in == end)
            break;
        const char16_t c = *in;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0xd800 || c > 0xdfff) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (beginsPair(in, end)) {
            // For example, the pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
            // 0x1F600.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(in[1]) - 0xdc00);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
            // Steps over the low surrogate, which was consumed with the pair.
            ++in;
        } else {
            *out++ = '?';
        }
        ++in;
    }
    return out;
}

qsizetype utf8Length(QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    qsizetype length = 0;
    while (in != end) {
        const qsizetype ascii = asciiBlocks(in, end);
        length += ascii;
        in += ascii;
        if (in == end)
            break;
        const char16_t c = *in;
        // An unpaired surrogate counts one byte, matching the '?' that appendUtf8() writes for it.
        if (c < 0x80 || (c >= 0xd800 && c <= 0xdfff && !beginsPair(in, end)))
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (c < 0xd800 || c > 0xdfff)
            length += 3;
        else
            length += 4, ++in;
        ++in;
    }
    return length;
}

} // namespace tq
