/*
 * Chooses the interface language and finds texts for it. SelectText and LoadString both ask
 * GetLanguage, which falls back to the user's default while no code is stored. SelectText cuts one
 * part out of a combined text, whereas LoadString looks in the string table at an offset.
 */
#include "foundation/LanguageSupport.h"

#include "foundation/RegValue.h"
#include "platform/strings/StringTable.h"

// The code is kept as given, while the lookups compare with two-letter codes, so pass it in that
// form. An empty code brings the default back.
void CLanguageSupport::SetLanguage(std::string_view code) {
  m_language = code;
  CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").SetString(code);
}

std::string CLanguageSupport::SelectText(std::string_view text) const {
  const std::size_t first = text.find('|');
  if (first == std::string_view::npos) return std::string(text);
  const std::string language = GetLanguage();
  if (language == "DE") return std::string(text.substr(0, first));
  // With "Ja|Yes|Oui" the rest is "Yes|Oui": "EN" takes the part before its separator, "FR" the
  // part after it.
  const std::string_view rest = text.substr(first + 1);
  const std::size_t second = rest.find('|');
  if (second == std::string_view::npos) return std::string(rest);
  if (language == "EN") return std::string(rest.substr(0, second));
  return std::string(rest.substr(second + 1));
}

std::string CLanguageSupport::GetDefaultLanguage() const { return platform::UserLanguageIsGerman() ? "DE" : "EN"; }

std::string CLanguageSupport::ToTwoLetterCode(std::string_view code) const {
  if (code == "DE" || code == "GER") return "DE";
  if (code == "EN" || code == "ENG") return "EN";
  if (code == "FR" || code == "FRA") return "FR";
  return std::string(code);
}

std::string CLanguageSupport::ToThreeLetterCode(std::string_view code) const {
  if (code == "DE" || code == "GER") return "GER";
  if (code == "EN" || code == "ENG") return "ENG";
  if (code == "FR" || code == "FRA") return "FRA";
  return std::string(code);
}

std::string CLanguageSupport::GetLanguage() const { return m_language.empty() ? GetDefaultLanguage() : m_language; }

std::string CLanguageSupport::LoadString(std::uint32_t id) const { return LoadStringForLanguage(id, GetLanguage()); }

std::string CLanguageSupport::LoadStringForLanguage(std::uint32_t id, std::string_view language) const {
  const std::uint32_t offset = language == "FR" ? 20000 : language == "EN" ? 10000 : 0;
  std::string text = platform::LoadString(id + offset);
  // For id 100 in "FR" the first lookup is 20100 and this one is 100.
  if (text.empty()) text = platform::LoadString(id);
  return text;
}

bool CLanguageSupport::LoadStringForLanguage(std::string& text, std::uint32_t id, std::string_view language) const {
  // `text` is overwritten even when the result is false; it is then empty.
  text = LoadStringForLanguage(id, language);
  return !text.empty();
}
