#pragma once
// IUninstallUi: what the uninstallers show while their steps run. The
// uninstallers' dialogs implement it with their progress bar, status text
// and message boxes; a run without a window (silent, no display) and the
// tests give their own.
#include <string>

class IUninstallUi {
 public:
  virtual ~IUninstallUi() = default;
  // The status text of the current step (Windows-1252).
  virtual void SetStatusText(const std::string& text) = 0;
  // The progress bar's position, in the range 1..100.
  virtual void SetProgress(int position) = 0;
  // A message box with the platform's MB_* buttons and icon; the button
  // chosen (platform::IDOK, IDYES, IDNO...).
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned type) = 0;
};
