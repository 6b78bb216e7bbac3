/*
 * Turns text ids into the wizard's language and builds the product's names from them. Language and
 * edition are read from the installation at each call, so a change of either shows in the next
 * text. FullAppName always asks for both languages, and its "German|English" result is what
 * SelectText takes apart.
 */
#include "setup/server/SetupTexts.h"

#include "foundation/PrintfFormat.h"
#include "setup/server/Installation.h"
#include "setup/server/SetupStrings.h"

CSetupTexts::CSetupTexts(const CInstallation& installation) : m_installation(installation) { RegisterSetupStrings(); }

std::string CSetupTexts::LoadText(std::uint32_t id) const {
  return m_texts.LoadStringForLanguage(id, m_installation.LanguageCode());
}

std::string CSetupTexts::SelectText(std::string_view text) const {
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::string(text);
  // Without a bar the text serves every language. Any code but "DE" gets the second part, and a
  // further bar ends it: "A|B|C" gives "B".
  if (m_installation.LanguageCode() == "DE") return std::string(text.substr(0, bar));
  const std::string_view rest = text.substr(bar + 1);
  return std::string(rest.substr(0, rest.find('|')));
}

std::string CSetupTexts::AppName() const { return LoadText(IDS_APPNAME_BASE + m_installation.m_edition); }

std::string CSetupTexts::FullAppName() const {
  const std::string german = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_installation.m_edition, "DE");
  const std::string english = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_installation.m_edition, "EN");
  return FormatPrintf("%s V. %d.%02d|%s V. %d.%02d", german, kVersionMajor, kVersionMinor, english, kVersionMajor,
                      kVersionMinor);
}
