#pragma once
// CAboutDlg: the client's About box (dialog 100): the program's icon, its
// name and version, and an OK button. Its caption is the text its creator
// hands over; it has no behaviour of its own.
#include <string>

#include "platform/ui/Dialog.h"

class CAboutDlg : public platform::CDialog {
 public:
  static constexpr int IDD = 100;
  static constexpr int IDC_PRODUCT = 1000;
  static constexpr int IDC_VERSION = 1001;

  explicit CAboutDlg(const std::string& caption1252, QWidget* parent = nullptr);
};
