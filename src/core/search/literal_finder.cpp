// SIMD (SSE2) search for a set of bytes and bulk line-feed counting; plain
// loops where SSE2 is missing.
#include "core/search/literal_finder.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace search {

// A single byte goes to memchr; two or three are compared 16 at a time with SSE2, and the plain
// loop takes the tail, or the whole range without SSE2. All paths give the earliest match.
const char* FindAnyOf(const char* begin, const char* end, const ByteSet& set) {
    if (begin >= end || set.count == 0) return end;
    const auto length = static_cast<std::size_t>(end - begin);
    if (set.count == 1) {
        const void* found = std::memchr(begin, set.bytes[0], length);
        return found ? static_cast<const char*>(found) : end;
    }
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i b0 = _mm_set1_epi8(static_cast<char>(set.bytes[0]));
    const __m128i b1 = _mm_set1_epi8(static_cast<char>(set.bytes[1]));
    // A set of two repeats its second byte here. Using the unfilled third slot, which defaults to
    // 0, would report zero bytes in the text as matches.
    const __m128i b2 = _mm_set1_epi8(static_cast<char>(set.bytes[set.count > 2 ? 2 : 1]));
    // Only whole blocks are loaded, so nothing at or past `end` is read.
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, b0), _mm_cmpeq_epi8(chunk, b1)),
                         _mm_cmpeq_epi8(chunk, b2));
        const int mask = _mm_movemask_epi8(hit);
        // Bit i of the mask stands for p[i], so the lowest set bit is the earliest match: mask 40
        // (binary 101000) gives p + 3. The zero test must come first, as __builtin_ctz is
        // undefined for 0.
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p) {
        // Where char is signed, a byte above 127 would be negative and never equal a value of the
        // set.
        const auto c = static_cast<unsigned char>(*p);
        for (int i = 0; i < set.count; ++i) {
            if (c == set.bytes[i]) return p;
        }
    }
    return end;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The callers below test this macro too, so the AVX2 functions and their uses are compiled in or
// left out together.
#define DELTROVE_HAVE_AVX2_PATH 1
// 32 bytes a step; chosen at run time on processors that have AVX2.
__attribute__((target("avx2"))) std::size_t CountLineFeedsAvx2(const char* begin, const char* end) {
    std::size_t count = 0;
    const char* p = begin;
    const __m256i lf = _mm256_set1_epi8('\n');
    while (end - p >= 32) {
        __m256i lanes = _mm256_setzero_si256();
        int rounds = 0;
        // A round adds at most 1 to each byte counter, so 255 rounds (8160 bytes) are the most
        // before one could wrap to 0.
        for (; rounds < 255 && end - p >= 32; ++rounds, p += 32) {
            const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            // A matching byte compares to 0xFF, which is -1, so subtracting it adds 1 to that
            // counter.
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(chunk, lf));
        }
        // Against zero this adds up each group of 8 counters into a 64-bit lane, at most 8 * 255 =
        // 2040, and the four lanes are then added.
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
    }
    for (; p < end; ++p) count += (*p == '\n');
    return count;
}

// Asked once at start-up, so that each search only tests a flag.
const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

namespace {

bool InSet(const ByteSet& set, unsigned char c) {
    for (int i = 0; i < set.count; ++i) {
        if (set.bytes[i] == c) return true;
    }
    return false;
}

// `p` is a candidate start, not the place of an anchor byte. `end` limits the starts only, so the
// reads may go past it by the larger offset.
const char* FindPairScalar(const char* p, const char* end, const AnchorPair& pair) {
    for (; p < end; ++p) {
        if (InSet(pair.firstBytes, static_cast<unsigned char>(p[pair.firstOffset])) &&
            InSet(pair.secondBytes, static_cast<unsigned char>(p[pair.secondOffset]))) {
            return p;
        }
    }
    return end;
}

#if defined(__SSE2__)
// Needs a set of at least one byte, since bytes[0] is compared without looking at the count;
// FindPair turns empty sets away first.
inline __m128i MatchSet128(__m128i chunk, const ByteSet& set) {
    __m128i hit = _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(set.bytes[0])));
    for (int i = 1; i < set.count; ++i) {
        hit = _mm_or_si128(hit,
                           _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(set.bytes[i]))));
    }
    return hit;
}
#endif

#if defined(DELTROVE_HAVE_AVX2_PATH)
__attribute__((target("avx2"))) inline __m256i MatchSet256(__m256i chunk, const ByteSet& set) {
    __m256i hit = _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(set.bytes[0])));
    for (int i = 1; i < set.count; ++i) {
        hit = _mm256_or_si256(
            hit, _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(set.bytes[i]))));
    }
    return hit;
}

// Bit i is set when start p + i has both anchors. Loading each block at its own offset lines the
// lanes up: with offsets 0 and 4, lane 3 tests p[3] and p[7], both for start p + 3.
__attribute__((target("avx2"))) inline std::uint32_t PairMask32(const char* p,
                                                                const AnchorPair& pair) {
    const __m256i a =
        MatchSet256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.firstOffset)),
                    pair.firstBytes);
    const __m256i b =
        MatchSet256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.secondOffset)),
                    pair.secondBytes);
    // The unsigned type matters to the 64-bit mask in FindPairAvx2: a hit in lane 31 makes the int
    // negative, and widening that would set the upper 32 bits as well.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(a, b)));
}

__attribute__((target("avx2"))) const char* FindPairAvx2(const char* p, const char* end,
                                                         const AnchorPair& pair) {
    // 64 positions a step: rare pairs spend their time here, not in the branch.
    for (; end - p >= 64; p += 64) {
        // The nearer block fills the low half, so the lowest set bit is still the earliest start:
        // a lone hit at p + 40 is bit 8 of the second mask and bit 40 here.
        const std::uint64_t mask =
            PairMask32(p, pair) | (std::uint64_t{PairMask32(p + 32, pair)} << 32);
        if (mask != 0) return p + __builtin_ctzll(mask);
    }
    // Runs at most once, as fewer than 64 starts are left; the scalar search gets the last 31 or
    // fewer.
    for (; end - p >= 32; p += 32) {
        const __m256i a =
            MatchSet256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.firstOffset)),
                        pair.firstBytes);
        const __m256i b =
            MatchSet256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + pair.secondOffset)),
                        pair.secondBytes);
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(a, b)));
        if (mask != 0) return p + __builtin_ctz(mask);
    }
    return FindPairScalar(p, end, pair);
}

// Both bytes are looked for in one pass, so the caller must read the byte at the result to tell
// which was found, after ruling out `end`.
__attribute__((target("avx2"))) const char* FindZeroOrLineFeedAvx2(const char* p, const char* end) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lf = _mm256_set1_epi8('\n');
    for (; end - p >= 32; p += 32) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(chunk, zero), _mm256_cmpeq_epi8(chunk, lf))));
        if (mask != 0) return p + __builtin_ctz(mask);
    }
    for (; p < end; ++p) {
        if (*p == 0 || *p == '\n') return p;
    }
    return end;
}
#endif

}  // namespace

const char* FindPair(const char* begin, const char* end, const AnchorPair& pair) {
    // The vector matchers rely on this check for non-empty sets.
    if (begin >= end || pair.firstBytes.count == 0 || pair.secondBytes.count == 0) return end;
#if defined(DELTROVE_HAVE_AVX2_PATH)
    if (HasAvx2) return FindPairAvx2(begin, end, pair);
#endif
    const char* p = begin;
#if defined(__SSE2__)
    // Counts starts, not bytes read: a load reaches up to p + offset + 15, which stays below end +
    // offset.
    for (; end - p >= 16; p += 16) {
        const __m128i a =
            MatchSet128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.firstOffset)),
                        pair.firstBytes);
        const __m128i b =
            MatchSet128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pair.secondOffset)),
                        pair.secondBytes);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b)));
        if (mask != 0) return p + __builtin_ctz(mask);
    }
#endif
    return FindPairScalar(p, end, pair);
}

const char* FindZeroOrLineFeed(const char* begin, const char* end) {
#if defined(DELTROVE_HAVE_AVX2_PATH)
    if (HasAvx2) return FindZeroOrLineFeedAvx2(begin, end);
#endif
    for (const char* p = begin; p < end; ++p) {
        if (*p == 0 || *p == '\n') return p;
    }
    return end;
}

std::size_t CountLineFeeds(const char* begin, const char* end) {
#if defined(DELTROVE_HAVE_AVX2_PATH)
    if (HasAvx2) return CountLineFeedsAvx2(begin, end);
#endif
    std::size_t count = 0;
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        // Per-lane counters hold at most 255 before they are summed.
        __m128i lanes = _mm_setzero_si128();
        int rounds = 0;
        // The same limit as in the AVX2 version, here 255 * 16 = 4080 bytes a pass.
        for (; rounds < 255 && end - p >= 16; ++rounds, p += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        // Each half of `sums` is at most 2040, so its low 32 bits hold all of it; the shift by 8
        // bytes brings the upper half down.
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p) count += (*p == '\n');
    return count;
}

int ByteFrequency(unsigned char byte) {
    // A rough rank of bytes in source code and prose: letters by their
    // frequency in English text, then digits and common punctuation;
    // control bytes and bytes above 127 are rare.
    static constexpr std::string_view ByFrequency =
        " etaoinsrlcdhupmfgybw.,;:()_=\"'\n\t-kvx/0*1{}>2<[]#&+!\r\\3$954876j%qz|?@~`^";
    // The earlier in the table, the higher the rank: the space at 0 gives 255, 'e' at 1 gives 254.
    const std::size_t rank = ByFrequency.find(static_cast<char>(byte));
    if (rank != std::string_view::npos) return 255 - static_cast<int>(rank);
    // Adding 32 gives the ASCII small letter. All of those are in the table, so the call goes one
    // level deep. 'E' gets 254 - 80 = 174 and 'Z' 190 - 80 = 110, which keeps capitals below the
    // table's bytes and above the zero byte.
    if (byte >= 'A' && byte <= 'Z')
        return ByteFrequency(static_cast<unsigned char>(byte + 32)) - 80;
    // The table's view ends before the literal's terminator, so a zero byte is not found there and
    // needs its own rank.
    if (byte == 0) return 100;
    return 10;
}

}  // namespace search
