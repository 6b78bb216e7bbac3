#pragma once
// The system's event log: error events of programs that have no window (the
// dictionary server). Events go to syslog (facility daemon, level error,
// marked with the source name and process id) and, for whoever started the
// program by hand or from a test, to standard error as one line each.
#include <string_view>

namespace platform {

// Reports one error event of `source` with the Windows-1252 `text` (sent to
// syslog as UTF-8, to standard error in the terminal's codeset,
// platform/text/TerminalText.h; line breaks are kept in syslog and shown as
// " / " on standard error so that every event is one line there).
void ReportErrorEvent(std::string_view source, std::string_view text);

}  // namespace platform
