#include "setup/server/SetupTexts.h"

#include "foundation/PrintfFormat.h"
#include "setup/server/Installation.h"
#include "setup/server/SetupStrings.h"

CSetupTexts::CSetupTexts(const CInstallation& installation) : m_installation(installation) { RegisterSetupStrings(); }

std::string CSetupTexts::LoadText(std::uint32_t id) const {
  return m_texts.LoadStringForLanguage(id, m_installation.LanguageCode());
}

std::string CSetupTexts::AppName() const { return LoadText(IDS_APPNAME_BASE + m_installation.m_edition); }

std::string CSetupTexts::FullAppName() const {
  const std::string german = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_installation.m_edition, "DE");
  const std::string english = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_installation.m_edition, "EN");
  return FormatPrintf("%s V. %d.%02d|%s V. %d.%02d", german, kVersionMajor, kVersionMinor, english, kVersionMajor,
                      kVersionMinor);
}
