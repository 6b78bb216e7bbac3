#pragma once
// CSkinDialog: the dialog base of the skinned dialogs (settings, user
// dictionary, imports, information, question, and the dialogs of the
// quick-search tool and its installer): a banner bitmap across the top that
// depends on the user-interface language, a flat grey (0xA3A3A3) area below
// it, static texts drawn transparently on that grey, bitmap buttons with the
// hand cursor, and only the current language's variant of each button and
// text visible.
//
// A derived dialog sets its banner names and transparent controls in its
// constructor, builds its controls there (ids as in its template), and
// overrides FitWidthToBackground to lay them out after the width has been
// fitted (calling the base first).
#include <QColor>
#include <QPixmap>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "foundation/desktop/DialogHelper.h"
#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/LanguageSupport.h"
#include "platform/ui/Dialog.h"

class QPainter;

// The grey of the skinned dialogs.
inline constexpr QRgb kSkinGrey = 0xA3A3A3;
// The text of a disabled control on that grey: dimmed, still readable.
inline constexpr QRgb kSkinDisabledText = 0x5C5C5C;

// What the title of a skinned dialog is made of: the text of `stringId` in
// the dialog's language followed by " major.minor" (two digits); the
// template's title stays when that text is empty. The client has no text
// 11000 and keeps its titles; the quick-search installer's is "KELMORAD
// Office Integration" with version 5.01.
struct SkinTitle {
  std::uint32_t stringId = 11000;
  int major = 5;
  int minor = 2;
};

// Paints a skinned background: `banner` at (0, 0) at its own size, the
// client area below it (from BackgroundFillTop) grey.
void PaintSkinBackground(QPainter& painter, const QRect& clientRect, const QPixmap& banner);
// Draws the controls of `dialog` whose ids are in `transparent` without a
// background (on the grey) and gives the other labels, check boxes, radio
// buttons and group boxes the framework's face colour, as the system draws
// controls it is not told about. Texts are black, those of disabled
// controls kSkinDisabledText.
void ApplySkinColours(QWidget& dialog, const std::set<int>& transparent);

class CSkinDialog : public platform::CDialog, public CLanguageSupport, public CDialogHelper {
 public:
  // Reads the language (ReadSkinLanguage).
  explicit CSkinDialog(int templateId, QWidget* parent = nullptr, SkinTitle title = {});

  // Loads the banner of the language, sets the title (SkinTitle), then
  // FitWidthToBackground; true.
  bool OnInitDialog() override;

  // When the banner is 101 to 999 pixels wide, sizes the dialog so that its
  // client area is exactly as wide (height and position kept).
  virtual void FitWidthToBackground();
  // Moves and sizes the control to the rectangle; nothing when it is missing.
  virtual void MoveDlgItem(int id, int left, int top, int right, int bottom);
  // Takes the hover bitmap button with `id` into `button`, loads its bitmaps
  // by its caption and gives it the cursor `cursorId` as hover cursor.
  // Returns the button's previous hover cursor (nothing when there was none
  // or the control is not a bitmap button; `button` is then null).
  virtual std::optional<QCursor> SetupBitmapButton(CHoverBitmapButton*& button, int id, int cursorId);
  // Sets up three buttons; for "DE" only the German one shows, for "EN" the
  // English one, for "FR" the French one; any other code keeps the
  // template's visibility.
  virtual void SetupLanguageButtons3(CHoverBitmapButton*& german, CHoverBitmapButton*& english,
                                     CHoverBitmapButton*& french, int germanId, int englishId, int frenchId,
                                     int cursorId);
  // Sets up two buttons; the German one shows for "DE", the English one for
  // every other language.
  virtual void SetupLanguageButtons2(CHoverBitmapButton*& german, CHoverBitmapButton*& english, int germanId,
                                     int englishId, int cursorId);
  // The control's text becomes string `stringId` in the dialog's language;
  // nothing when the control is missing.
  virtual void SetDlgItemTextById(int id, std::uint32_t stringId);
  // "DE"/"GER" shows the German control and hides the others, "EN"/"ENG" the
  // English, "FR"/"FRA" the French; any other text changes nothing.
  virtual void ShowByLanguage(std::string_view language, int germanId, int englishId, int frenchId);

  // The banner as loaded (null before OnInitDialog or when missing).
  const QPixmap& Banner() const { return m_banner; }
  const QSize& BannerInfo() const { return m_bannerInfo; }

 protected:
  void paintEvent(QPaintEvent* event) override;

  // Set by the derived dialog's constructor.
  std::string m_germanBanner;
  std::string m_englishBanner;
  std::string m_frenchBanner;
  std::set<int> m_transparent;

  // Sets the dialog's (fixed) size.
  void SetDialogSize(int width, int height);

 private:
  SkinTitle m_title;
  QPixmap m_banner;
  QSize m_bannerInfo;
};
