#pragma once
// CClientRemovalDlg: the client uninstaller's window, the server
// uninstaller's window (template 102) on the client uninstaller's steps.
#include "setup/client/removal/ClientRemoval.h"
#include "setup/client/uninstall/UninstallDlg.h"

class CClientRemovalDlg : public CUninstallDlg {
 public:
  explicit CClientRemovalDlg(CClientRemoval& removal, QWidget* parent = nullptr) : CUninstallDlg(removal, parent) {}
};
