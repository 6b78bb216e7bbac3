#pragma once
// The desktop's clipboard as the quick-search tool uses it: a list of formats
// (MIME types or X11 target names, in the owner's order) each with its bytes.
// On X11 the data stays with the program that owns the clipboard and is
// fetched on request; a program that sets the clipboard becomes its owner and
// must keep running its event loop to serve it. QtClipboard.h is the
// implementation on Qt.
#include <functional>
#include <string>
#include <vector>

// The plain text format (the text, UTF-8).
inline constexpr const char* kClipboardTextFormat = "text/plain";

struct CClipboardFormat {
  std::string m_strFormat;
  std::string m_data;
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // The formats on the clipboard now; empty when it is empty or its owner
  // does not answer.
  virtual std::vector<std::string> GetFormats() = 0;
  // The bytes of `format`; false when it is not there or the owner does not answer.
  virtual bool GetData(const std::string& format, std::string& data) = 0;
  // Makes this program the owner with exactly `formats`; false when it could
  // not take the clipboard.
  virtual bool SetFormats(std::vector<CClipboardFormat> formats) = 0;
  // Empties the clipboard (it then has no owner).
  virtual bool Clear() = 0;
  // Makes this program the owner with the text `utf8` as plain text, handed
  // out only when another program asks for it (delayed rendering):
  // `onRequested` is called for each request. False when it could not take
  // the clipboard.
  virtual bool SetDelayedText(std::string utf8, std::function<void()> onRequested) = 0;
};
