#pragma once
// CClientSkinDialog: what the client's settings, import, user dictionary and
// add-ons dialogs share on top of the skinned dialog: the interface language
// given by the caller (not read from the registry), a body laid out by Qt
// layouts below the banner, the width of the banner with the height the
// layout needs, language pairs of bitmap buttons that stand in one place,
// and message dialogs over the dialog in its language.
#include <QBoxLayout>
#include <QCheckBox>
#include <string>
#include <string_view>

#include "client/DialogServices.h"
#include "foundation/desktop/SkinDialog.h"

class QLabel;

class CClientSkinDialog : public CSkinDialog {
 public:
  // A dialog of `templateId` in `language` ("DE", "EN" or "FR").
  CClientSkinDialog(int templateId, std::string language, QWidget* parent);

  // The message dialogs over this dialog, in its language.
  CWindowPrompts& Prompts() { return m_prompts; }

  // The banner's width (when it sets it, see CSkinDialog) and the height the
  // body needs at that width; the body starts below the banner.
  void FitWidthToBackground() override;

 protected:
  // The layout of everything below the banner.
  QVBoxLayout* Body() const { return m_body; }
  // A label with `id` (0: none) and text; word-wrapped when `wrap`.
  QLabel* AddLabel(int id, std::string_view text1252, bool wrap = false);
  // A bold label with `id` above a group of controls.
  QLabel* AddHeading(int id, std::string_view text1252);
  // A hover bitmap button with `id` whose caption names its bitmaps.
  CHoverBitmapButton* AddBitmapButton(int id, std::string_view caption);
  // Both buttons of a language pair, side by side in `row`; only one of them
  // shows at a time, so the English one stands where the German one does.
  void AddButtonPair(QBoxLayout* row, int germanId, std::string_view germanCaption, int englishId,
                     std::string_view englishCaption);
  // Sets up the buttons with the hover cursor and shows the German member of
  // each pair for "DE", the English one otherwise.
  void SetupButtonPairs(std::initializer_list<std::pair<int, int>> pairs);
  void SetupButtons(std::initializer_list<int> ids);
  // Changes the dialog's language without storing it.
  void SetDialogLanguage(const std::string& language);

 private:
  QVBoxLayout* m_body;
  CWindowPrompts m_prompts;
};

// A check box whose text wraps at the width its layout gives it, for the
// long switch texts of the settings dialog.
class CWrappingCheckBox : public QCheckBox {
 public:
  explicit CWrappingCheckBox(QWidget* parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole box, text included, takes the click.
  bool hitButton(const QPoint& pos) const override;

 private:
  int TextLeft() const;
  QRect TextRect(int width) const;
};
