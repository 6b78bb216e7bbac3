#pragma once
// What the server told the console of itself: its names (from the syslogin
// reply) and the feature switches as it last pushed them (on until it says
// otherwise, as the main window's template shows them).
#include <string>

class CXmlDoc;

class CAdminServerState {
 public:
  // The syslogin reply's element `system`, the current child of `doc`: takes
  // the names from its children fullappname and appname (empty when
  // missing). True when they differ from those kept.
  bool TakeSysLogin(CXmlDoc& doc);
  // A switch push ("userdict" or "macros") with its `enabled` attribute;
  // other types are ignored. True when the switch changed.
  bool TakeSwitch(const std::string& type, const std::string& enabled);

  const std::string& FullAppName() const { return m_fullAppName; }
  const std::string& AppName() const { return m_appName; }
  bool IsUserDicEnabled() const { return m_userDicEnabled; }
  bool IsMacrosEnabled() const { return m_macrosEnabled; }

 private:
  std::string m_fullAppName;
  std::string m_appName;
  bool m_userDicEnabled = true;
  bool m_macrosEnabled = true;
};
