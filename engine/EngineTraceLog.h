#pragma once
// CEngineTraceLog: the trace of a dictionary engine. Whether it is written,
// and where, are the current user's settings under the server key
// (Software\Dravelmonsen\Kelmorad\2012\Server): UseErrorLog (a DWORD, 1 or
// more: on) and ErrorLogFile (the log's path; empty or missing:
// C:\Kelmorad2012.log). When it is off, ReadSettings writes UseErrorLog 0 and,
// without a path, the default path back, so the settings can be found and
// switched on. Each line is written with its time stamp.
#include <string_view>

#include "foundation/LogFile.h"

class CEngineTraceLog {
 public:
  // The key below HKEY_CURRENT_USER that holds the settings.
  static constexpr const char* kSettingsKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";

  CEngineTraceLog() = default;
  CEngineTraceLog(const CEngineTraceLog&) = delete;
  CEngineTraceLog& operator=(const CEngineTraceLog&) = delete;

  // Reads the settings (see above); the log is off until it runs.
  void ReadSettings();
  bool IsOn() const { return m_on; }
  // Writes `text` as one line when the log is on.
  void Write(std::string_view text);
  const std::string& Path() const { return m_log.GetPath(); }

 private:
  CLogFile m_log;
  bool m_on = false;
};
