#pragma once
// CInstallStep: the base of the server setup's steps. A step object has its
// name (the installer's operation that runs it), its share of the progress
// bar (what it adds when it is done; steps that move the bar as they go say
// how in their own comment) and Run, which does the step and returns 1 on
// success, 0 on failure. The step objects belong to CInstallSteps; they work
// with the run's shared context and keep no state of a run between calls.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/server/InstallContext.h"

class CInstallStep {
 public:
  // `context` must outlive the step.
  CInstallStep(CInstallContext& context, const char* name, int progressShare = 0);
  virtual ~CInstallStep() = default;
  CInstallStep(const CInstallStep&) = delete;
  CInstallStep& operator=(const CInstallStep&) = delete;

  const char* Name() const { return m_name; }
  int ProgressShare() const { return m_progressShare; }
  virtual int Run() = 0;

 protected:
  CInstallation& Installation() const { return m_context.Installation(); }
  const CSetupSettings& Settings() const { return m_context.Settings(); }
  CInstallFeedback& Feedback() const { return m_context.Feedback(); }
  CMachineAccess& Machine() const { return m_context.Machine(); }
  CInstallHelper& Files() const { return m_context.Files(); }

  // The operations most steps use, on the context's parts.
  void WriteLine(std::string_view text) const;
  std::string LoadText(std::uint32_t id) const;
  std::string InInstallFolder(const std::string& relative) const;
  std::string InMediaFolder(const std::string& relative) const;
  void SetStatusById(std::uint32_t id) const;
  // An error box: `text` with the caption of `captionId`.
  void ShowError(const std::string& text, std::uint32_t captionId) const;
  // Moves the bar on by the step's share.
  void AddProgressShare() const;
  bool IsCancelled() const;
  void Pause(std::chrono::milliseconds pause) const;

  CInstallContext& m_context;

 private:
  const char* const m_name;
  const int m_progressShare;
};
