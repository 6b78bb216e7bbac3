#pragma once
// CSetupTexts: the server setup's texts (SetupStrings.h) in the installation's
// user-interface language, and the product's names built from them.
// CServerInstaller owns the one CSetupTexts; it reads the language and the
// edition from the installation it is given, which must outlive it.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LanguageSupport.h"

struct CInstallation;

class CSetupTexts {
 public:
  // The version of the product: "V. 5.02", and 502 for the update address.
  static constexpr int kVersionMajor = 5;
  static constexpr int kVersionMinor = 2;

  // Registers the setup's texts with the program's string table.
  explicit CSetupTexts(const CInstallation& installation);
  CSetupTexts(const CSetupTexts&) = delete;
  CSetupTexts& operator=(const CSetupTexts&) = delete;

  // The text of `id` in the user-interface language.
  std::string LoadText(std::uint32_t id) const;
  // APPNAME: string 10280 + edition in the user-interface language.
  std::string AppName() const;
  // FULLAPPNAME: "<German name> V. 5.02|<English name> V. 5.02".
  std::string FullAppName() const;
  // The part of a "German|English" text for the installation's language (the
  // wizard's, not the desktop's).
  std::string SelectText(std::string_view text) const;

 private:
  const CInstallation& m_installation;
  const CLanguageSupport m_texts;
};
