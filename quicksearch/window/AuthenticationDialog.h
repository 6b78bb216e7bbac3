#pragma once
// CAuthenticationDialog (template 312): asks for the intranet user name and
// password when the server wants them, showing the server's message and
// whom to contact. The password field is masked. The dialog validates and
// stores nothing: its caller takes the entries (also after Cancel the
// fields are read, but the caller then keeps what it had).
//
// Its buttons come in two languages: German for "DE", English for every
// other language (French too); its texts likewise, while the banner follows
// all three languages.
//
// The server's message, the prompt and the contact line are as tall as
// their texts need (the message up to eight lines, then it scrolls); the
// fields and buttons follow below them and the dialog grows to fit. The
// server's texts show as plain text.
#include <string>

#include "foundation/desktop/SkinDialog.h"

class QScrollArea;

class CAuthenticationDialog : public CSkinDialog {
 public:
  static constexpr int IDD = 312;
  static constexpr int IDC_ERROR = 1006;
  static constexpr int IDC_PROMPT = 1036;
  static constexpr int IDC_USERNAME = 1037;
  static constexpr int IDC_USERNAME_LABEL = 1038;
  static constexpr int IDC_PASSWORD = 1039;
  static constexpr int IDC_PASSWORD_LABEL = 1040;
  static constexpr int IDC_CONTACT = 1041;
  static constexpr int IDC_APPLY_DE = 1024;
  static constexpr int IDC_APPLY_EN = 1025;
  static constexpr int IDC_CANCEL_DE = 1104;
  static constexpr int IDC_CANCEL_EN = 1105;

  explicit CAuthenticationDialog(QWidget* parent = nullptr);

  bool OnInitDialog() override;
  bool DoDataExchange(bool save) override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;
  void FitWidthToBackground() override;

  std::string m_strContact;
  std::string m_strPassword;
  std::string m_strUserName;
  std::string m_strErrorMessage;

 private:
  // Places the texts, fields and buttons for the texts they hold.
  void LayoutControls();
  // Puts the label `id` at `top`, as tall as its text (at least
  // `minHeight`); returns its bottom.
  int PlaceText(int id, int top, int minHeight);

  QScrollArea* m_errorArea = nullptr;
};
