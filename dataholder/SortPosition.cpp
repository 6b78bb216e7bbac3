#include "dataholder/SortPosition.h"

#include <cmath>

#include "platform/text/Cp1252.h"

namespace {

// A lower-case letter of Windows-1252: one with a capital form, and the
// letters that have none (sharp s, micro sign, ordinal indicators).
bool IsLower1252(unsigned char c) {
  return platform::ToUpper1252(c) != c || c == 0xDF || c == 0xB5 || c == 0xAA || c == 0xBA;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsBrace(unsigned char c) { return c == '{' || c == '}'; }

std::uint32_t Reduce(std::uint32_t value, std::uint32_t limit) {
  while (value > limit) value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 6 / 7);
  return value;
}

// Walks a word with the markup counted: Next() passes over brace pairs and
// gives the next other character, or nothing at the bound. `braces` is the
// markup count B of the whole call.
class Scan {
 public:
  Scan(std::string_view word, std::size_t from, std::size_t bound, int& braces)
      : m_word(word), m_at(from), m_bound(bound), m_braces(braces) {}

  // Passes over the brace pairs at the current place; true when that reached
  // the bound.
  bool SkipBraces() {
    while (m_at < m_bound && IsBrace(static_cast<unsigned char>(m_word[m_at]))) {
      if (m_at + 1 < m_bound) {
        m_at += 2;
        m_braces += 2;
      } else {
        m_at += 1;
        m_braces += 1;
        return true;
      }
      if (m_at >= m_bound) return true;
    }
    return false;
  }
  bool AtEnd() const { return m_at >= m_bound; }
  unsigned char Current() const { return static_cast<unsigned char>(m_word[m_at]); }
  int Position() const { return static_cast<int>(m_at) - m_braces; }
  void Advance() { ++m_at; }
  std::size_t Where() const { return m_at; }

 private:
  std::string_view m_word;
  std::size_t m_at;
  std::size_t m_bound;
  int& m_braces;
};

// The tail value before its reduction (see the class comment in the header:
// the product of the low three bits of the characters after the main part).
std::uint32_t TailProduct(std::string_view word, std::size_t partEnd, int& braces) {
  std::size_t start;
  if (partEnd + 1 < word.size()) {
    start = partEnd + 2;
  } else {
    const std::size_t slash = word.rfind('/');
    if (slash == std::string_view::npos) return 0;
    start = slash + 1;
  }
  std::uint32_t value = 0;
  auto step = [&value](unsigned char c) {
    value = static_cast<std::uint32_t>(c & 7) * (value == 0 ? 1 : value);
    if (value > 200000) value >>= 6;
  };
  Scan scan(word, start, word.size(), braces);
  while (!scan.AtEnd()) {
    if (scan.SkipBraces()) {
      step(0);  // the markup ran to the end of the word: one more step with nothing
      break;
    }
    if (scan.AtEnd()) break;
    step(scan.Current());
    scan.Advance();
  }
  return value;
}

// Scans the main part of `word` (up to `partEnd`, brace pairs passed over):
// `lowerFirst` tells whether it starts with a lower-case letter, `dash`
// whether its last character is "-", and `classify` gets every other
// character with its position. Returns the tail value reduced to
// `tailLimit` (0 when the word holds markup).
template <typename Classify>
std::uint32_t ScanWord(std::string_view word, std::size_t partEnd, std::uint32_t tailLimit, bool& lowerFirst,
                       int& dash, Classify classify) {
  int braces = 0;
  Scan scan(word, 0, partEnd, braces);
  scan.SkipBraces();
  lowerFirst = !scan.AtEnd() && IsLower1252(scan.Current());
  dash = 0;
  while (!scan.AtEnd()) {
    if (scan.SkipBraces() || scan.AtEnd()) break;
    const unsigned char c = scan.Current();
    dash = c == '-' ? 1 : 0;
    classify(c, scan.Position());
    scan.Advance();
  }
  const std::uint32_t tailValue = TailProduct(word, partEnd, braces);
  return braces > 0 ? 0 : Reduce(tailValue, tailLimit);
}

// The case class of a word's main part: 1 no lower-case letter, 3 nothing
// but lower-case letters (and digits), 5 starting lower-case, 7 the rest.
std::uint32_t CaseClass(int lower, int others, bool lowerFirst) {
  if (lower == 0) return 1;
  if (others == 0) return 3;
  return lowerFirst ? 5 : 7;
}

}  // namespace

CSortPosition::CSortPosition() { m_builder.SetFlags(0); }

std::size_t CSortPosition::GetWordPartLength(std::string_view text) const {
  return m_builder.GetWordPartLength(text);
}

std::uint32_t CSortPosition::GetSortPos(std::string_view language, std::string_view word,
                                        const std::optional<std::string>& sortKey) const {
  const std::string key = sortKey ? *sortKey : m_builder.MakeSortKey(word, language);
  if (language == "GER" || language == "DE") return GetSortPosDE(word, key);
  if (language == "ENG" || language == "EN" || language == "FRA" || language == "FR") return GetSortPosEN(word, key);
  return 0;
}

int CSortPosition::GetCharWeight(unsigned char c, int position, std::size_t keyLength) const {
  int weight;
  if (keyLength < 5) {
    weight = 25 - (c >> 4) * (3 - position);
  } else if (keyLength < 10) {
    weight = 9 - position;
  } else if (keyLength < 18) {
    weight = 18 - position;
  } else if (keyLength < 40) {
    weight = position < 15 ? 21 - position
                           : 6 - static_cast<int>(std::sqrt(static_cast<double>(2 * (position - 15))));
  } else {
    weight = 10 - static_cast<int>(std::sqrt(static_cast<double>(position < 0 ? 0 : position)));
  }
  if (c == ' ') weight -= 1;
  if (c == '-') weight += 1;
  return weight < 1 ? 1 : weight;
}

std::uint32_t CSortPosition::GetSortPosDE(std::string_view word, std::string_view sortKey) const {
  const std::size_t partEnd = std::min(GetWordPartLength(word), word.size());
  bool lowerFirst = false;
  int dash = 0, digits = 0, umlauts = 0, lower = 0, others = 0;
  std::uint32_t weights = 0;
  auto other = [&](unsigned char c, int position) {
    weights += static_cast<std::uint32_t>(GetCharWeight(c, position, sortKey.size()));
    ++others;
  };
  const std::uint32_t tail =
      ScanWord(word, partEnd, kTailLimitDE, lowerFirst, dash, [&](unsigned char c, int position) {
        if (IsDigit(c)) {
          ++digits;
        } else if (c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF) {
          if (umlauts < 9) ++umlauts;
          if (c == 0xC4 || c == 0xD6 || c == 0xDC) other(c, position);
          else ++lower;
        } else if (IsLower1252(c)) {
          ++lower;
        } else {
          other(c, position);
        }
      });

  const std::string upper = platform::MakeUpper1252(word);
  std::uint32_t position = (dash == 1 || (!word.empty() && word.back() == '-')) ? 200000000 : 100000000;
  if (upper.find("OBS.") != std::string::npos) position += 200000000;
  position += CaseClass(lower, others, lowerFirst) * 1000000;
  if (digits > 0) position += 1000000;
  position += static_cast<std::uint32_t>(umlauts) * 10000000;
  static constexpr std::string_view kGenders[] = {"[F]", "[M]", "[N]", "[FPL]", "[MPL]", "[NPL]", "[PL]"};
  std::uint32_t gender = 100000;
  for (std::size_t i = 0; i < std::size(kGenders); ++i) {
    if (upper.find(kGenders[i]) != std::string::npos) {
      gender = static_cast<std::uint32_t>(i + 2) * 100000;
      break;
    }
  }
  position += gender;
  position += 100 * tail;
  position += 1000 * Reduce(weights, 99);
  return position;
}

std::uint32_t CSortPosition::GetSortPosEN(std::string_view word, std::string_view sortKey) const {
  const std::size_t partEnd = std::min(GetWordPartLength(word), word.size());
  bool lowerFirst = false;
  int dash = 0, digits = 0, lower = 0, others = 0;
  std::uint32_t weights = 0, blanks = 0;
  const std::uint32_t tail =
      ScanWord(word, partEnd, kTailLimitEN, lowerFirst, dash, [&](unsigned char c, int position) {
        const auto weight = static_cast<std::uint32_t>(GetCharWeight(c, position, sortKey.size()));
        if (c == ' ') blanks += weight;
        if (IsDigit(c)) {
          ++digits;
        } else if (IsLower1252(c)) {
          ++lower;
        } else {
          weights += weight;  // blanks and dashes too
          ++others;
        }
      });

  std::uint32_t position = CaseClass(lower, others, lowerFirst) * 10000000;
  if (digits > 0) position += 10000000;
  position += 990000000 - 10000000 * Reduce(blanks, 99);
  if (dash == 1) position += 100000000;
  position += 100 * tail;
  position += 1000 * Reduce(weights, 99);
  return position;
}
