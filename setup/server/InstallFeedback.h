#pragma once
// CInstallFeedback: what the user sees of the server setup's run: the
// position of the progress bar, the status line, message boxes and pages
// opened in the browser, through the user interface (IInstallerUi, not
// owned; null: nowhere, and every message box answers OK). CServerInstaller
// owns the one CInstallFeedback; the steps report through it. Every call
// but OpenUrl first waits out a suspended run.
#include <cstdint>
#include <string>

#include "setup/server/InstallerUi.h"

class CRunControl;
class CSetupTexts;

class CInstallFeedback {
 public:
  // `run` and `texts` must outlive the object.
  CInstallFeedback(CRunControl& run, const CSetupTexts& texts);
  CInstallFeedback(const CInstallFeedback&) = delete;
  CInstallFeedback& operator=(const CInstallFeedback&) = delete;

  void SetUserInterface(IInstallerUi* ui) { m_ui = ui; }

  // Adds `value` to the position (relative) or sets it, and moves the bar.
  void SetProgress(int value, int relative);
  int GetProgress() const { return m_progress; }
  // Sets the position without moving the bar (the start of a run).
  void StartProgressAt(int value) { m_progress = value; }
  void SetStatusById(std::uint32_t id);
  void SetStatusText(const std::string& text);
  // A message box through the user interface; its answer (OK without one).
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type);
  int ShowMessageCaptionId(const std::string& text, std::uint32_t captionId, unsigned type);
  int ShowMessageIds(std::uint32_t textId, std::uint32_t captionId, unsigned type);
  // Opens `url` in the user's browser (nothing without a user interface).
  void OpenUrl(const std::string& url);

 private:
  CRunControl& m_run;
  const CSetupTexts& m_texts;
  IInstallerUi* m_ui = nullptr;
  int m_progress = 0;
};
