#pragma once
// CConnectingDlg: the small window shown while the console waits for the
// server's login reply (template 129, "Verbindungsaufbau zum Server -
// Connecting to server"), with the time waited so far in control 1000
// ("%02d:%02d"). The main window's model runs the wait and its clock; this
// window only shows them. The wait takes no input, so it has no buttons.
#include <string>

#include "platform/ui/Dialog.h"

class CConnectingDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateId = 129;
  static constexpr int IDC_TIME = 1000;

  explicit CConnectingDlg(QWidget* parent = nullptr);

  // The time waited ("00:03").
  void SetTime(const std::string& elapsed);
};
