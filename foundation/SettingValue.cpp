/*
 * Converts settings between stored text and times, colours and numbers, on top of virtual reads
 * and writes such as those CRegValue overrides. ScanNumbers is the shared parser for dates,
 * colours and integers; it fills the caller's array as it goes, so the values placed there
 * beforehand serve as defaults for whatever the text omits. The methods taking string ids load the
 * strings and then follow the same path as their plain counterparts. SetLocation changes which
 * setting later calls address and touches no stored data.
 */
#include "foundation/SettingValue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "foundation/PrintfFormat.h"
#include "platform/strings/StringTable.h"

namespace {

// Compares directly instead of calling isspace, so neither the locale nor a negative char affects
// the result.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads numbers separated by the literal characters of `separators`, as
// sscanf with "%d<sep>%d<sep>..." would: each number may have leading
// blanks and a sign, each separator must follow exactly. Stores into `out` as
// it goes (saturated to int) and returns how many numbers were read.
int ScanNumbers(std::string_view text, std::string_view separators, int* out) {
  std::size_t pos = 0;
  // One number more than there are separators: ",," asks for three and "" for a single one.
  const int wanted = static_cast<int>(separators.size()) + 1;
  for (int n = 0; n < wanted; ++n) {
    if (n > 0) {
      // Blanks are skipped before a number but not before a separator, so "1 ,2" yields only one
      // number.
      if (pos >= text.size() || text[pos] != separators[n - 1]) return n;
      ++pos;
    }
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return n;
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Capping at 2147483648 stops long digit runs from overflowing, yet is one above INT_MAX so
      // that "-2147483648" still comes out exactly.
      value = std::min<long long>(value * 10 + (text[pos] - '0'), static_cast<long long>(INT_MAX) + 1);
      ++pos;
    }
    if (negative) value = -value;
    out[n] = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  }
  return wanted;
}

// Applied both when parsing and when formatting, so a year that was written reads back unchanged.
int ClampYear(int year) { return std::clamp(year, 1971, 2037); }

// from_chars accepts neither leading blanks nor a plus sign, so both are removed first; a minus
// sign is left for it to read.
std::string_view SkipSpaceAndPlus(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '+') ++pos;
  return text.substr(pos);
}

}  // namespace

std::time_t ParseSettingTime(std::string_view text) {
  // day, month, year, hour, minute, second
  int f[6] = {1, 1, 0, 0, 0, 0};
  // Three numbers make a date and the time may be cut short: "5.3.24,14:30" fills 5, 3, 24, 14, 30
  // and leaves the seconds at 0. Text without any number keeps the defaults and, after clamping,
  // means midnight on 1 January 1971.
  if (ScanNumbers(text, "..,::", f) >= 3) {
    // Years below 70 are moved up first, so 24 becomes 2024 and is passed over by the next test,
    // while 85 becomes 1985.
    if (f[2] < 70) f[2] += 2000;
    if (f[2] < 100) f[2] += 1900;
  } else if (ScanNumbers(text, "::", f + 3) >= 2) {
    // A bare time such as "14:30" means today. All three date fields must be set, because the
    // failed date scan has already put 14 into the day.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    f[0] = today.tm_mday;
    f[1] = today.tm_mon + 1;
    f[2] = today.tm_year + 1900;
  }
  std::tm tm{};
  tm.tm_mday = f[0];
  tm.tm_mon = f[1] - 1;
  tm.tm_year = ClampYear(f[2]) - 1900;
  tm.tm_hour = f[3];
  tm.tm_min = f[4];
  tm.tm_sec = f[5];
  tm.tm_isdst = -1;  // daylight saving as the system decides
  // Reads the fields as local time and carries excess ones over, so 31 April becomes 1 May.
  return std::mktime(&tm);
}

std::string FormatSettingTime(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  // Fields are not zero-padded, giving "5.3.2024,14:30:0", a form ParseSettingTime accepts.
  return FormatPrintf<int, int, int, int, int, int>("%d.%d.%d,%d:%d:%d", tm.tm_mday, tm.tm_mon + 1,
                                                    ClampYear(tm.tm_year + 1900), tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::uint32_t CSettingValue::GetDWord() { return ReadDWord(0); }

std::int32_t CSettingValue::GetLong() {
  int value = 0;
  // Trailing text is ignored, so "12abc" gives 12; without a leading number the result stays 0.
  ScanNumbers(GetString(), "", &value);
  return value;
}

double CSettingValue::GetDouble() {
  const std::string text = GetString();
  // The view points into text, which therefore has to be a named local that outlives the parse.
  const std::string_view rest = SkipSpaceAndPlus(text);
  double value = 0;
  // On unreadable or out-of-range text from_chars leaves value alone, so the result is 0. The
  // decimal point is "." in every locale.
  std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return value;
}

std::string CSettingValue::GetString() { return ReadString(nullptr); }

std::time_t CSettingValue::GetTime() { return ParseSettingTime(GetString()); }

std::uint32_t CSettingValue::Toggle(OptionalText subKey, OptionalText valueName) {
  // Only a stored 1 turns off; 0, a missing value and any other number all become 1. The new state
  // is returned even when writing it fails.
  const std::uint32_t value = ReadDWord(0, subKey, valueName) != 1 ? 1 : 0;
  WriteBinaryDWord(value, subKey, valueName);
  return value;
}

ColourValue CSettingValue::ReadColor(ColourValue defaultColour, OptionalText subKey, OptionalText valueName) {
  int rgb[3] = {0, 0, 0};
  // All three parts are required; "255,128" gives the default rather than a partly filled colour.
  if (ScanNumbers(ReadString(nullptr, subKey, valueName), ",,", rgb) != 3) return defaultColour;
  // The first number lands in the lowest byte: "255,128,0" becomes 0x0080FF. Each part keeps only
  // its low eight bits, so 300 counts as 44.
  return (static_cast<std::uint32_t>(rgb[0]) & 0xFF) | ((static_cast<std::uint32_t>(rgb[1]) & 0xFF) << 8) |
         ((static_cast<std::uint32_t>(rgb[2]) & 0xFF) << 16);
}

std::string CSettingValue::ReadStringById(OptionalText defaultText, std::uint32_t subKeyId,
                                          std::uint32_t valueNameId) {
  return ReadString(defaultText, platform::LoadString(subKeyId), platform::LoadString(valueNameId));
}

// This base version has no list to offer; it still empties the caller's vector so that no old
// entries remain.
int CSettingValue::GetList(std::vector<std::string>& list) {
  list.clear();
  return 0;
}

bool CSettingValue::WriteColorById(ColourValue colour, std::uint32_t subKeyId, std::uint32_t valueNameId) {
  return WriteColor(colour, platform::LoadString(subKeyId), platform::LoadString(valueNameId));
}

// Writes the form ReadColor parses, lowest byte first; bits above the lower 24 are dropped.
bool CSettingValue::WriteColor(ColourValue colour, OptionalText subKey, OptionalText valueName) {
  const std::string text = FormatPrintf<int, int, int>("%d,%d,%d", static_cast<int>(colour & 0xFF),
                                                       static_cast<int>((colour >> 8) & 0xFF),
                                                       static_cast<int>((colour >> 16) & 0xFF));
  return WriteString(text, subKey, valueName);
}

bool CSettingValue::WriteStringById(std::string_view text, std::uint32_t subKeyId, std::uint32_t valueNameId) {
  return WriteString(text, platform::LoadString(subKeyId), platform::LoadString(valueNameId));
}

void CSettingValue::SetLocationById(std::uint32_t subKeyId, std::string_view valueName) {
  SetLocation(platform::LoadString(subKeyId), valueName);
}

void CSettingValue::SetLocationByIds(std::uint32_t subKeyId, std::uint32_t valueNameId) {
  SetLocation(platform::LoadString(subKeyId), platform::LoadString(valueNameId));
}

void CSettingValue::SetLocation(std::string_view subKey, std::string_view valueName) {
  m_subKey = subKey;
  m_valueName = valueName;
}
