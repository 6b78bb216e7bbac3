#pragma once
// CSetupCommandLineInfo: the command line of the uninstallers and the
// quick-search installer. Switches start with "-" or "/" and are compared in
// upper case; the parameter after the switch SILENT is the silent number,
// the one after INSTALL the install number ("-SILENT 1", "/silent 0"). A
// later switch of the same name wins.
#include <cstdint>
#include <string>
#include <string_view>

class CSetupCommandLineInfo {
 public:
  CSetupCommandLineInfo() = default;
  virtual ~CSetupCommandLineInfo() = default;

  // One item of the command line: a switch (`isFlag`, given without its "-"
  // or "/") is remembered in upper case; a parameter right after SILENT or
  // INSTALL sets that number (its leading decimal digits; 0 when it has
  // none). Other parameters are ignored. Derived command lines (with more
  // switches) override this and call it for the rest.
  virtual void ParseParam(std::string_view param, bool isFlag, bool isLast);

  // Feeds every argument after the program name to ParseParam.
  void ParseCommandLine(int argc, const char* const* argv);

  const std::string& GetLastSwitch() const { return m_strLastSwitch; }
  // The number after SILENT (0 when absent): any other number means no
  // questions and no messages.
  std::int32_t GetSilent() const { return m_nSilent; }
  bool IsSilent() const { return m_nSilent != 0; }
  // The number after INSTALL (accepted, not used).
  std::int32_t GetInstall() const { return m_nInstall; }

 protected:
  // The leading decimal digits of `text` as a number (saturated), 0 when none.
  static std::int32_t LeadingNumber(std::string_view text);

  std::string m_strLastSwitch;
  std::int32_t m_nSilent = 0;
  std::int32_t m_nInstall = 0;
};
