#pragma once
// The console's own small dialogs around its users' contact person:
//   CAdminErrorDlg   - an error text with the administrator's contact and,
//                      when an update page is known, a button that opens it
//                      (template 164 German, 311 English);
//   CAdminContactDlg - the administrator enters that contact (template 161),
//                      which the server hands to every client at login.
// Both are opened by the main window.
#include <string>

#include "console/AdminDeskView.h"
#include "platform/ui/Dialog.h"

class CAdminErrorDlg : public platform::CDialog {
 public:
  static constexpr int IDC_MESSAGE = 1006;
  static constexpr int IDC_CONTACT_TEXT = 1007;
  static constexpr int IDC_NAME = 1008;
  static constexpr int IDC_PHONE = 1009;
  static constexpr int IDC_EMAIL = 1010;
  static constexpr int IDC_UPDATE_NOTE = 1011;
  static constexpr int IDC_UPDATE_HINT = 1012;
  static constexpr int IDC_UPDATE = 1013;

  // The dialog of `info.templateId` (164 German, any other English) showing
  // `info`.
  explicit CAdminErrorDlg(const CAdminErrorInfo& info, QWidget* parent = nullptr);

  // Shows message and contact; an empty title keeps the template's ("Fehler"
  // / "Error"); without an update address the update texts and button hide.
  bool OnInitDialog() override;
  // 1013 opens the update page with the desktop's browser; the dialog stays.
  void OnCommand(int id) override;

 private:
  CAdminErrorInfo m_info;
};

class CAdminContactDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateId = 161;
  static constexpr int IDC_INTRO = 1036;
  static constexpr int IDC_NAME = 1011;
  static constexpr int IDC_EMAIL = 1012;
  static constexpr int IDC_PHONE = 1013;
  static constexpr int IDC_NAME_LABEL = 12101;
  static constexpr int IDC_EMAIL_LABEL = 12102;
  static constexpr int IDC_PHONE_LABEL = 12103;

  // The texts in `language` ("DE" German, else English).
  explicit CAdminContactDlg(std::string language, QWidget* parent = nullptr);

  // Reads saname, saemail and saphone (HKLM UserInfo\ of the console) into
  // the edits (empty when missing) and sets the texts.
  bool OnInitDialog() override;
  // Writes the three edits as they stand (also empty ones) and ends with
  // IDOK; a failed write is told (the dialog stays open).
  void OnOK() override;

 private:
  std::string m_language;
};
