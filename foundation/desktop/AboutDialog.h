#pragma once
// CAboutDlg: the About box (dialog 100) of the client and the console: the
// program's icon (128), the product's name and version (controls 1000 and
// 1001, "KELMORAD 2012" and "Version 5.02" unless the creator sets others),
// and an OK button. Its caption is the text its creator hands over; it has
// no behaviour of its own.
#include <string>

#include "platform/ui/Dialog.h"

class CAboutDlg : public platform::CDialog {
 public:
  static constexpr int IDD = 100;
  static constexpr int IDC_PRODUCT = 1000;
  static constexpr int IDC_VERSION = 1001;

  explicit CAboutDlg(const std::string& caption1252, QWidget* parent = nullptr);
};
