#ifndef QUORIN_TEXT_TEXT_SET_H_
#define QUORIN_TEXT_TEXT_SET_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorin {

// A few fixed texts a line is searched for together: one pass over the
// line tells which of them it holds, where a search for each would pass
// over it once per text. A report's lines are each asked for the same
// handful of texts, and hardly any line holds one.
template <size_t N>
class TextSet {
 public:
  static_assert(N >= 1 && N <= 32, "one bit a text");

  // Each text two characters or more; their bytes must outlive the set
  // (string literals, as a rule).
  explicit constexpr TextSet(const std::array<std::string_view, N>& texts) : texts_(texts) {}

  // Bit i set when texts[i] occurs in `line`, as a search for it would say.
  uint32_t Held(std::string_view line) const {
#if defined(__SSE2__)
    const char* const data = line.data();
    const size_t n = line.size();
    uint32_t found = 0;
    const Pairs pairs = MakePairs();
    if (n >= 17) {
      // Sixteen positions at a time, while seventeen characters are left
      // for the two loads; then the last sixteen positions of the line,
      // those seen before left out.
      size_t from = 0;
      for (; from + 17 <= n; from += 16) {
        found = CheckCandidates(line, from, Candidates(pairs, data + from), found);
      }
      const size_t last = n - 17, seen = from - last;
      return CheckCandidates(line, last, Candidates(pairs, data + last) >> seen << seen, found);
    }
    // A short line is copied before zeros: no text holds a zero
    // character, so the zeros match nothing.
    char padded[32] = {};
    if (n > 0) std::memcpy(padded, data, n);
    return CheckCandidates(line, 0, Candidates(pairs, padded), found);
#else
    return HeldPortable(line);
#endif
  }

  // As Held, one search per text: what a build without SSE2 runs. The
  // tests hold the two to the same answers.
  uint32_t HeldPortable(std::string_view line) const {
    uint32_t found = 0;
    for (size_t k = 0; k < N; ++k) {
      if (line.find(texts_[k]) != std::string_view::npos) found |= uint32_t{1} << k;
    }
    return found;
  }

 private:
#if defined(__SSE2__)
  // The first and the second characters of the texts, each sixteen times
  // over, made once a line.
  struct Pairs {
    __m128i first[N];
    __m128i second[N];
  };

  Pairs MakePairs() const {
    Pairs pairs;
    for (size_t k = 0; k < N; ++k) {
      pairs.first[k] = _mm_set1_epi8(texts_[k][0]);
      pairs.second[k] = _mm_set1_epi8(texts_[k][1]);
    }
    return pairs;
  }

  // One bit for each of the sixteen positions from `chars` where the first
  // two characters of a text stand. Reads seventeen characters.
  static unsigned Candidates(const Pairs& pairs, const char* chars) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 1));
    __m128i found = _mm_setzero_si128();
    for (size_t k = 0; k < N; ++k) {
      found = _mm_or_si128(found, _mm_and_si128(_mm_cmpeq_epi8(first, pairs.first[k]),
                                                _mm_cmpeq_epi8(second, pairs.second[k])));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }

  // `found` with the texts that start at the candidates: bit j of
  // `candidates` stands for the position from + j.
  uint32_t CheckCandidates(std::string_view line, size_t from, unsigned candidates,
                           uint32_t found) const {
    for (; candidates != 0; candidates &= candidates - 1) {
      const size_t at = from + static_cast<size_t>(__builtin_ctz(candidates));
      const std::string_view rest = line.substr(at);
      for (size_t k = 0; k < N; ++k) {
        // The first two characters tell which text the candidate may be.
        const std::string_view text = texts_[k];
        if (rest.size() < text.size() || rest[0] != text[0] || rest[1] != text[1]) continue;
        if (std::memcmp(rest.data(), text.data(), text.size()) == 0) found |= uint32_t{1} << k;
      }
    }
    return found;
  }
#endif

  std::array<std::string_view, N> texts_;
};

}  // namespace quorin

#endif  // QUORIN_TEXT_TEXT_SET_H_
