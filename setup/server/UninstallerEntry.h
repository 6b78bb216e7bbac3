#pragma once
// CUninstallerEntry: the uninstaller's menu entry, made by the shortcut step,
// and what a run that failed or was cancelled after the install folder was
// accepted leaves behind: the uninstaller program and that entry, so that
// what the run installed can be removed. Made where it is needed (by
// CCreateShortcutsStep and CServerInstaller::Run) on the run's context.
#include "platform/automation/Variant.h"

class CInstallContext;

class CUninstallerEntry {
 public:
  // `context` must outlive the object.
  explicit CUninstallerEntry(CInstallContext& context) : m_context(context) {}
  CUninstallerEntry(const CUninstallerEntry&) = delete;
  CUninstallerEntry& operator=(const CUninstallerEntry&) = delete;

  // The menu entry of the uninstaller in the product's group, recorded as
  // "Uninstall"; it asks for an administrator's password. A failure is
  // logged; the result of making the entry.
  platform::HRESULT CreateShortcut();
  // After a failed or cancelled run: the uninstaller (unless it is there)
  // and its menu entry, recorded, and a log line that says where it is.
  void LeaveAfterFailedRun();

 private:
  CInstallContext& m_context;
};
