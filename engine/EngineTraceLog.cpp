/*
 * Decides from two registry values of the current user whether a trace is written and to which
 * path, then passes lines on only while it is on.
 */
#include "engine/EngineTraceLog.h"

#include <cstdint>
#include <string>

#include "foundation/RegValue.h"

namespace {

constexpr const char* kDefaultLogFile = "C:\\Kelmorad2012.log";

}  // namespace

void CEngineTraceLog::ReadSettings() {
  // Missing values count as their defaults.
  CRegValue value(HKEY_CURRENT_USER, kSettingsKey, CRegValue::KEY_ALL_ACCESS, "", "UseErrorLog");
  const std::uint32_t useLog = value.ReadDWord(0, "", "UseErrorLog");
  const std::string logFile = value.ReadString("", "", "ErrorLogFile");
  // The DWORD is compared as signed, so 0xFFFFFFFF counts as -1: the log is off and the value is
  // rewritten to 0.
  if (static_cast<std::int32_t>(useLog) < 1) {
    value.WriteBinaryDWord(0, "", "UseErrorLog");
    if (logFile.empty()) value.WriteString(kDefaultLogFile, "", "ErrorLogFile");
    m_on = false;
  } else {
    m_log.SetPath(logFile.empty() ? kDefaultLogFile : logFile);
    m_on = true;
  }
}

void CEngineTraceLog::Write(std::string_view text) {
  if (m_on) m_log.WriteTimestamped(text);
}
