/*
 * Reports an error event to syslog and then to standard error, all under one mutex because the
 * ident string is shared between calls.
 */
#include "platform/eventlog/EventLog.h"

#include <syslog.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text/Cp1252.h"
#include "platform/text/TerminalText.h"

namespace platform {

void ReportErrorEvent(std::string_view source, std::string_view text) {
  static std::mutex mutex;  // openlog keeps the ident pointer
  static std::string ident;
  const std::string utf8 = Cp1252ToUtf8(text);
  const std::lock_guard<std::mutex> lock(mutex);
  ident = std::string(source);
  ::openlog(ident.c_str(), LOG_PID, LOG_DAEMON);
  ::syslog(LOG_ERR, "%s", utf8.c_str());
  ::closelog();

  std::string line = ident + ": ";
  // Dropping the CR makes a CR LF pair one separator: "a\r\nb" becomes "a / b".
  for (const char c : text) {
    if (c == '\n') {
      line += " / ";
    } else if (c != '\r') {
      line += c;
    }
  }
  WriteTerminalLine(stderr, line);
}

}  // namespace platform
