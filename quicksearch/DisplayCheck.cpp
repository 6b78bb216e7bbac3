/*
 * Finds out whether an X11 display can be used and turns a negative answer into a message for the
 * logs. The reason set by CheckX11Display is filled into the translated text by NoDisplayMessage,
 * and ReportNoDisplay writes the result out.
 */
#include "quicksearch/DisplayCheck.h"

#include <cstdlib>

#include "foundation/LanguageSupport.h"
#include "foundation/LogFile.h"
#include "foundation/PrintfFormat.h"
#include "platform/eventlog/EventLog.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/X11Display.h"

CDisplayCheck CheckX11Display() {
  CDisplayCheck check;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as not set, here and for DISPLAY.
  const bool hasWayland = wayland != nullptr && *wayland != '\0';
  if (display == nullptr || *display == '\0') {
    if (hasWayland) {
      check.m_status = CDisplayCheck::Status::WaylandOnly;
      check.m_strReason = "this is a Wayland session without XWayland (WAYLAND_DISPLAY is set, DISPLAY is not)";
    } else {
      check.m_strReason = "no display is set (DISPLAY is empty)";
    }
    return check;
  }
  if (!CX11Display(display).IsOpen()) {
    // The value did not open, so only the Wayland variable decides: non-empty gives WaylandOnly,
    // otherwise None.
    check.m_status = hasWayland ? CDisplayCheck::Status::WaylandOnly : CDisplayCheck::Status::None;
    check.m_strReason = std::string("the X11 display '") + display + "' cannot be opened";
    return check;
  }
  check.m_status = CDisplayCheck::Status::X11;
  return check;
}

std::string NoDisplayMessage(const CDisplayCheck& check, const CLanguageSupport& texts) {
  std::string message;
  FormatPrintfRuntime(texts.LoadString(quicksearch::IDS_NO_X11_DISPLAY), message, check.m_strReason);
  return message;
}

void ReportNoDisplay(const std::string& message, CLogFile* log) {
  if (log != nullptr) log->WriteTimestamped(message);
  platform::ReportErrorEvent("KelmoradQuickSearch", message);
}
