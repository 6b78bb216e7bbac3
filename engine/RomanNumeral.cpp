/*
 * Tests a text for roman capitals and sums its digit values in one pass; the two are independent,
 * so ToNumber also takes texts IsRomanNumeral rejects, such as "iv".
 */
#include "engine/RomanNumeral.h"

#include <cstdint>
#include <limits>

#include "platform/text/Cp1252.h"

bool CRomanNumeral::IsRomanNumeral(std::string_view text) const {
  if (text.empty()) return false;
  return text.find_first_not_of("IVXLCDM") == std::string_view::npos;
}

int CRomanNumeral::ToNumber(std::string_view text) const {
  if (text.empty()) return 0;
  // 64 bits so that a long text cannot overflow before it is clamped.
  std::int64_t sum = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const int value = DigitValue(text[i]);
    sum += value < DigitValue(text[i + 1]) ? -value : value;
  }
  sum += DigitValue(text.back());
  // Only the upper bound needs a check: even a rising run ends positive, as "IVX" gives -1 - 5 +
  // 10 = 4.
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(sum);
}

int CRomanNumeral::DigitValue(char digit) const {
  // The cast keeps bytes above 127 from turning negative where char is signed.
  switch (platform::ToUpper1252(static_cast<unsigned char>(digit))) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

bool CRomanNumeral::IsNotSubtractable(char digit) const {
  return digit == 'v' || digit == 'l' || digit == 'd';
}
