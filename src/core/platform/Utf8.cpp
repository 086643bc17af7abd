#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tq {

char *appendUtf8(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in != end) {
        // Many code units at a time while they are ASCII, as most of a
        // filled text is.
#if defined(__SSE2__)
        while (end - in >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xff80))),
                                                  _mm_setzero_si128()))
                != 0xffff)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
            out += 8;
            in += 8;
        }
#endif
        while (end - in >= 4) {
            std::uint64_t units;
            std::memcpy(&units, in, sizeof units);
            if (units & 0xff80ff80ff80ff80u)
                break;
            out[0] = char(in[0]);
            out[1] = char(in[1]);
            out[2] = char(in[2]);
            out[3] = char(in[3]);
            out += 4;
            in += 4;
        }
        if (in == end)
            break;
        const char16_t c = *in++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0xd800 || c > 0xdfff) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0xdc00 && in != end && *in >= 0xdc00 && *in <= 0xdfff) {
            const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(*in++) - 0xdc00);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

qsizetype utf8Length(QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    qsizetype length = 0;
    while (in != end) {
#if defined(__SSE2__)
        while (end - in >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xff80))),
                                                  _mm_setzero_si128()))
                != 0xffff)
                break;
            length += 8;
            in += 8;
        }
#endif
        if (in == end)
            break;
        const char16_t c = *in++;
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (c < 0xd800 || c > 0xdfff)
            length += 3;
        else if (c < 0xdc00 && in != end && *in >= 0xdc00 && *in <= 0xdfff)
            length += 4, ++in;
        else
            length += 1;
    }
    return length;
}

} // namespace tq
