/*
 * Gives the setup's steps short forms of common operations by forwarding each call to a part of
 * the shared context, such as the log, the texts, the feedback or the run control.
 */
#include "setup/server/InstallStep.h"

#include "foundation/LogFile.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/RunControl.h"
#include "setup/server/SetupTexts.h"

// The name is kept as a pointer and not copied, so it must live as long as the step, as a string
// literal does.
CInstallStep::CInstallStep(CInstallContext& context, const char* name, int progressShare)
    : m_context(context), m_name(name), m_progressShare(progressShare) {}

void CInstallStep::WriteLine(std::string_view text) const { m_context.Log().WriteLine(text); }

std::string CInstallStep::LoadText(std::uint32_t id) const { return m_context.Texts().LoadText(id); }

std::string CInstallStep::InInstallFolder(const std::string& relative) const {
  return Installation().InInstallFolder(relative);
}

std::string CInstallStep::InMediaFolder(const std::string& relative) const {
  return Installation().InMediaFolder(relative);
}

void CInstallStep::SetStatusById(std::uint32_t id) const { Feedback().SetStatusById(id); }

void CInstallStep::ShowError(const std::string& text, std::uint32_t captionId) const {
  Feedback().ShowMessageCaptionId(text, captionId, IInstallerUi::kIconError);
}

// The share is 0 unless the constructor was given one; CInstallServiceStep passes 2, for example.
void CInstallStep::AddProgressShare() const { Feedback().SetProgress(m_progressShare, 1); }

bool CInstallStep::IsCancelled() const { return m_context.RunControl().IsCancelled(); }

void CInstallStep::Pause(std::chrono::milliseconds pause) const { m_context.RunControl().Pause(pause); }
