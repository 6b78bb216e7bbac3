/*
 * Keeps the server's names and feature switches and reports whether an update changed them, so
 * that callers can skip needless work.
 */
#include "console/AdminServerState.h"

#include <utility>

#include "foundation/XmlDoc.h"

bool CAdminServerState::TakeSysLogin(CXmlDoc& doc) {
  std::string fullAppName, appName;
  if (doc.IntoElem()) {
    doc.ResetChildPos();
    fullAppName = doc.FindChildElem("fullappname") ? doc.GetChildData() : std::string();
    // Searching from the first child again makes the order of the two names irrelevant.
    doc.ResetChildPos();
    appName = doc.FindChildElem("appname") ? doc.GetChildData() : std::string();
    doc.OutOfElem();
  }
  const bool changed = fullAppName != m_fullAppName || appName != m_appName;
  m_fullAppName = std::move(fullAppName);
  m_appName = std::move(appName);
  return changed;
}

bool CAdminServerState::TakeSwitch(const std::string& type, const std::string& enabled) {
  bool* kept = type == "userdict" ? &m_userDicEnabled : type == "macros" ? &m_macrosEnabled : nullptr;
  if (kept == nullptr) return false;
  // Only exactly "1" means on; an empty or other value switches the feature off.
  const bool on = enabled == "1";
  const bool changed = on != *kept;
  *kept = on;
  return changed;
}
