#pragma once
// CErrorDialog: the error message of the system's programs: the message, the
// error code as "(0x%08lX)" when it is not 0, the administrator's contact
// lines, and, when a link is set, a hint with buttons that open the link to
// look for an update. Only the close button of the dialog's language shows;
// either close button ends it with IDOK. It paints the banner and grey of
// the skinned dialogs itself (it is no CSkinDialog) and takes its language
// from the shared setting, copying the machine's choice to the user first
// (ReadErrorDialogLanguage).
//
// Use: construct with the template for the language (ErrorTemplateFor), set
// the members, DoModal. ShowErrorDialog (MessageDialogs.h) does all three.
#include <QPixmap>
#include <cstdint>
#include <set>
#include <string>

#include "foundation/desktop/DialogHelper.h"
#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/desktop/MessageDialogs.h"
#include "foundation/LanguageSupport.h"
#include "platform/ui/Dialog.h"

class CErrorDialog : public platform::CDialog, public CLanguageSupport, public CDialogHelper {
 public:
  // Control ids.
  static constexpr int IDC_MESSAGE = 1006;
  static constexpr int IDC_CONTACT_HEADING = 1007;
  static constexpr int IDC_ADMIN_NAME = 1008;
  static constexpr int IDC_ADMIN_PHONE = 1009;
  static constexpr int IDC_ADMIN_EMAIL = 1010;
  static constexpr int IDC_UPDATE_HINT = 1011;
  static constexpr int IDC_PRESS_UPDATE = 1012;
  static constexpr int IDC_CODE = 1015;
  static constexpr int IDC_CLOSE_DE = 1023;
  static constexpr int IDC_CLOSE_EN = 1024;
  static constexpr int IDC_CLOSE_FR = 12235;
  static constexpr int IDC_UPDATES_DE = 1068;
  static constexpr int IDC_UPDATES_EN = 1069;

  CErrorDialog(QWidget* parent, int templateId, ErrorDialogForm form = ErrorDialogForm::Client());

  bool OnInitDialog() override;
  // The message and the contact lines are written to their controls.
  bool DoDataExchange(bool save) override;
  void OnCommand(int id) override;

  // Sizes the dialog and puts the close buttons (and the update buttons) of
  // all languages on one place.
  virtual void Layout();
  virtual void MoveDlgItem(int id, int left, int top, int right, int bottom);
  // Opens the link (platform::ShellOpen: web addresses and existing files
  // only); the dialog stays open and the result is not looked at.
  virtual void OpenLink();

  const ErrorDialogForm& Form() const { return m_form; }
  const QPixmap& Banner() const { return m_banner; }

  std::string m_message;
  std::string m_adminName;
  std::string m_adminPhone;
  std::string m_adminEmail;
  std::string m_title;  // the window title; the template's stays when empty
  std::uint32_t m_errorCode = 0;
  std::string m_link;   // empty: no update hint

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateControls();

  const ErrorDialogForm m_form;
  CHoverBitmapButton* m_closeGerman = nullptr;
  CHoverBitmapButton* m_closeEnglish = nullptr;
  CHoverBitmapButton* m_closeFrench = nullptr;
  CHoverBitmapButton* m_updatesGerman = nullptr;
  CHoverBitmapButton* m_updatesEnglish = nullptr;
  QPixmap m_banner;
  QSize m_bannerInfo;
};
