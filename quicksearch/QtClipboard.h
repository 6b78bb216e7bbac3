#pragma once
// CQtClipboard: IClipboard on the application's QClipboard (the X11
// CLIPBOARD selection under xcb). Needs a QGuiApplication; every call runs on
// its thread. Plain text is offered with delayed rendering through a
// QMimeData whose data is produced only when another program asks for it.
#include "quicksearch/Clipboard.h"

class CQtClipboard : public IClipboard {
 public:
  std::vector<std::string> GetFormats() override;
  bool GetData(const std::string& format, std::string& data) override;
  bool SetFormats(std::vector<CClipboardFormat> formats) override;
  bool Clear() override;
  bool SetDelayedText(std::string utf8, std::function<void()> onRequested) override;
};
