#include "engine/SortRules.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/ini/IniReader.h"
#include "platform/text/Cp1252.h"

namespace {

// Limits of the rule file format.
constexpr std::size_t kMaxKeyChars = 19;
constexpr std::size_t kMaxEliminatedChars = 58;
constexpr std::size_t kMaxCodes = 59;
constexpr std::size_t kMaxWordChars = 59;

// Calls `onLine` for each line of a section buffer (NUL-separated lines, an
// empty line or the end of the buffer closing it) up to the first line
// without "=", with the text before and after that line's first "=".
template <typename OnLine>
void ForEachRuleLine(std::string_view section, OnLine onLine) {
  std::size_t pos = 0;
  while (pos < section.size()) {
    std::size_t end = section.find('\0', pos);
    if (end == std::string_view::npos) end = section.size();
    const std::string_view line = section.substr(pos, end - pos);
    if (line.empty()) return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    onLine(line.substr(0, eq), line.substr(eq + 1));
    pos = end + 1;
  }
}

// C's atoi on at most the first 19 characters: leading blanks, a sign, the
// digits; anything after them ignored. Values beyond 32 bits saturate.
std::int32_t ReadDecimal(std::string_view text) {
  text = text.substr(0, kMaxKeyChars);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::int64_t{1} << 31;
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// A character code: the decimal value modulo 256.
unsigned char ReadCode(std::string_view text) {
  return static_cast<unsigned char>(static_cast<std::uint32_t>(ReadDecimal(text)) & 0xFF);
}

// Splits "German|English|French" at its first and second bar. A value with
// no bar before it is absent (the line gives no rule for that language).
std::array<std::optional<std::string>, 3> SplitThree(std::string_view value) {
  std::array<std::optional<std::string>, 3> parts;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t bar = k < 2 ? value.find('|') : std::string_view::npos;
    parts[k] = std::string(value.substr(0, std::min(bar, value.size())).substr(0, kMaxWordChars));
    if (bar == std::string_view::npos) break;
    value.remove_prefix(bar + 1);
  }
  return parts;
}

}  // namespace

std::optional<SortLanguage> SortLanguageOf(std::string_view code) {
  const std::string upper = platform::MakeUpper1252(code);
  if (upper == "DE" || upper == "GER") return SortLanguage::German;
  if (upper == "EN" || upper == "ENG") return SortLanguage::English;
  if (upper == "FR" || upper == "FRA") return SortLanguage::French;
  return std::nullopt;
}

void CSortRules::ParseTextsToEliminate(std::string_view section) {
  ForEachRuleLine(section, [this](std::string_view key, std::string_view value) {
    // The text stands between quotes: drop the first and the last character.
    std::string text;
    if (value.size() >= 2) text = std::string(value.substr(1, value.size() - 2).substr(0, kMaxEliminatedChars));
    m_textsToEliminate[ReadDecimal(key)] = std::move(text);
  });
}

void CSortRules::ParseSpecialCharsSingle(std::string_view section) {
  ForEachRuleLine(section, [this](std::string_view key, std::string_view value) {
    std::string sequence;
    for (std::size_t n = 0; n < kMaxCodes; ++n) {
      const std::size_t bar = value.find('|');
      const unsigned char code = ReadCode(value.substr(0, bar));
      if (code == 0) break;  // a code 0 ends the sequence
      sequence += static_cast<char>(code);
      if (bar == std::string_view::npos) break;
      value.remove_prefix(bar + 1);
    }
    std::optional<std::string>& slot = m_specialCharsSingle[ReadCode(key)];
    if (!slot) ++m_specialCharCount;
    slot = std::move(sequence);
  });
}

void CSortRules::ParseSigns(std::string_view section, std::array<CharTable, 3>& tables) {
  ForEachRuleLine(section, [&tables](std::string_view key, std::string_view value) {
    const unsigned char code = ReadCode(key);
    auto parts = SplitThree(value);
    for (std::size_t k = 0; k < 3; ++k)
      if (parts[k]) tables[k][code] = std::move(parts[k]);
  });
}

void CSortRules::ParseSpecialSignsSingle(std::string_view section) { ParseSigns(section, m_signsSingle); }

void CSortRules::ParseSpecialSignsAfterNumber(std::string_view section) {
  ParseSigns(section, m_signsAfterNumber);
}

void CSortRules::ParseSpecialSignsBetweenNumbers(std::string_view section) {
  ParseSigns(section, m_signsBetweenNumbers);
}

void CSortRules::ParseSpecialReplacements(std::string_view section) {
  ForEachRuleLine(section, [this](std::string_view key, std::string_view value) {
    // "_" stands for a blank, which the file could not keep at a key's ends.
    std::string text(key.substr(0, kMaxKeyChars));
    std::replace(text.begin(), text.end(), '_', ' ');
    if (text.empty()) return;  // nothing to find
    auto parts = SplitThree(value);
    for (std::size_t k = 0; k < 3; ++k) {
      if (!parts[k]) continue;
      std::vector<Replacement>& table = m_replacements[k];
      auto it = std::find_if(table.begin(), table.end(), [&](const Replacement& r) { return r.first == text; });
      if (it != table.end())
        it->second = std::move(*parts[k]);
      else
        table.emplace_back(text, std::move(*parts[k]));
    }
  });
}

void CSortRules::ClearRules() { *this = CSortRules(); }

std::shared_ptr<const CSortRules> CSortRules::FromIniText(std::string_view text) {
  auto rules = std::make_shared<CSortRules>();
  auto section = [&](std::string_view name) {
    return platform::JoinIniSectionLines(platform::ParseIniSection(text, name));
  };
  rules->ParseTextsToEliminate(section(kTextsToEliminate));
  rules->ParseSpecialCharsSingle(section(kSpecialCharsSingle));
  rules->ParseSpecialSignsSingle(section(kSpecialSignsSingle));
  rules->ParseSpecialSignsAfterNumber(section(kSpecialSignsAfterNumber));
  rules->ParseSpecialSignsBetweenNumbers(section(kSpecialSignsBetweenNumbers));
  rules->ParseSpecialReplacements(section(kSpecialReplacements));
  return rules;
}

std::shared_ptr<const CSortRules> CSortRules::Load(const std::filesystem::path& file) {
  std::string bytes;
  if (!platform::ReadWholeFile(file, bytes)) return std::make_shared<const CSortRules>();
  return FromIniText(bytes);
}

std::shared_ptr<const CSortRules> CSortRules::LoadFromFolder(const std::filesystem::path& folder) {
  // The client and the setups write "SortWord.Ini", the engine asks for
  // "Sortword.ini": the name is matched without regard to case.
  return Load(platform::ResolveCaseInsensitive(folder / kFileName));
}
