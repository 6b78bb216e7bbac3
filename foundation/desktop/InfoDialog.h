#pragma once
// CInfoDialog: a notice with one close button (German 1023, English 1024, of
// which the one for the dialog's language shows) on the "BGINFO" banner;
// either button ends it with IDOK.
//
// Use: construct with the template for the language (InfoTemplateFor), set
// the text and title, DoModal; or ShowInfoDialog (MessageDialogs.h).
#include <string>

#include "foundation/desktop/SkinDialog.h"

class CInfoDialog : public CSkinDialog {
 public:
  static constexpr int IDC_TEXT = 1016;
  static constexpr int IDC_CLOSE_DE = 1023;
  static constexpr int IDC_CLOSE_EN = 1024;

  explicit CInfoDialog(int templateId, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  bool DoDataExchange(bool save) override;
  void OnCommand(int id) override;
  // The base width fit, then the English close button on the German one's
  // place.
  void FitWidthToBackground() override;
  // A text longer than its place makes the dialog taller, the close buttons
  // moving down with it, so no line hides under them.
  void GrowToText();

  std::string m_text;
  std::string m_title;  // the window title, also when empty

 private:
  CHoverBitmapButton* m_closeGerman = nullptr;
  CHoverBitmapButton* m_closeEnglish = nullptr;
};
