#pragma once
// The quick-search tool works on an X11 display only: its hot keys are X11
// key grabs, its synthetic keys come from XTest, and it reads and serves the
// X11 clipboard. A Wayland session without XWayland, or no display at all,
// cannot run it: the program says so in a message and in its log, and ends.
#include <string>

class CLanguageSupport;
class CLogFile;

struct CDisplayCheck {
  enum class Status {
    X11,          // $DISPLAY names a display that opens
    WaylandOnly,  // a Wayland session and no X11 display
    None,         // no display at all, or $DISPLAY does not open
  };
  Status m_status = Status::None;
  std::string m_strReason;  // English, for the message: why no X11 display is there
};

// Looks at $DISPLAY (opening it) and $WAYLAND_DISPLAY.
CDisplayCheck CheckX11Display();

// Message 10050 in the language of `texts`, with the reason.
std::string NoDisplayMessage(const CDisplayCheck& check, const CLanguageSupport& texts);

// Writes `message` to the trace `log` (when given, time-stamped), to the
// system log and to standard error.
void ReportNoDisplay(const std::string& message, CLogFile* log);
