#pragma once
// Screenshots of the windows the tests show, for people to look at:
// build/<preset>/screenshots/<program>/<name>-<language>.png.
#include <string>

class QWidget;

namespace platform::testing {

// Lays out and paints `widget` (shown off screen when it is not visible) and
// writes it as <dir>/<name>-<language>.png, `language` in lower case ("de",
// "en", "fr"). Returns the file's path, or "" when it could not be written.
std::string SaveScreenshotTo(QWidget& widget, const std::string& dir, const std::string& name,
                             const std::string& language);

#ifdef KELMORAD_SCREENSHOT_DIR
// The same into the test program's own folder (set by kelmorad_widget_tests).
inline std::string SaveScreenshot(QWidget& widget, const std::string& name, const std::string& language) {
  return SaveScreenshotTo(widget, KELMORAD_SCREENSHOT_DIR, name, language);
}
#endif

}  // namespace platform::testing
