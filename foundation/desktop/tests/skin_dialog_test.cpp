/*
 * Runs small skinned dialogs under a chosen user language and checks them by pixels, control
 * visibility, texts and geometry. The tests store the language before they build a dialog, because
 * the dialog already knows its language once it is constructed. Where a test needs other banners,
 * it sets them between construction and RunModal. RunModal shows the dialog and calls the lambda,
 * which looks at the live window and has to end it. The fixture refills the shared string table
 * for each test, so texts and titles come from known entries.
 */
#include "foundation/desktop/SkinDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "foundation/desktop/SkinRules.h"
#include "foundation/desktop/tests/Artwork.h"
#include "foundation/desktop/tests/dialog_support.h"
#include "platform/strings/StringTable.h"

namespace {

using desktop_testing::DialogTest;
using desktop_testing::PixelAt;
using desktop_testing::RunModal;

// A skinned dialog as the programs write them: banners per language, a
// transparent and a plain text, an edit, and an apply button in three
// languages.
class SampleSkinDialog : public CSkinDialog {
 public:
  // A default SkinTitle is enough for a full title: the title test expects text 11000 and version
  // 5.02 from it.
  explicit SampleSkinDialog(SkinTitle title = {}) : CSkinDialog(900, nullptr, title) {
    m_germanBanner = test_art::TESTBANNER_DE;
    m_englishBanner = test_art::TESTBANNER_EN;
    m_frenchBanner = test_art::TESTBANNER_FR;
    // Only 1001 is listed, so the plain label 1002 serves as the counterexample in the pixel
    // checks.
    m_transparent = {1001};
    SetWindowText("Beispiel");
    AddControl(1001, new QLabel(this))->setGeometry(20, 110, 300, 20);
    AddControl(1002, new QLabel("plain", this))->setGeometry(20, 140, 120, 20);
    AddControl(1003, new QLineEdit(this))->setGeometry(20, 170, 200, 24);
    // The three apply buttons share one rectangle, so hiding two of them leaves the third in the
    // right place.
    AddControl(1024, new CHoverBitmapButton(test_art::TESTBTN_DE_, this))->setGeometry(20, 210, 90, 26);
    AddControl(1025, new CHoverBitmapButton(test_art::TESTBTN_EN_, this))->setGeometry(20, 210, 90, 26);
    AddControl(11029, new CHoverBitmapButton(test_art::TESTBTN_FR_, this))->setGeometry(20, 210, 90, 26);
    // 300 is the width that remains when no banner sets one; the width tests below count on it.
    SetDialogSize(300, 260);
  }
  bool OnInitDialog() override {
    CSkinDialog::OnInitDialog();
    // 100 is the German id. The dialog's language picks the entry: 100 for DE, 10100 for EN, 20100
    // for FR.
    SetDlgItemTextById(1001, 100);
    // Fills m_apply with the button pointers. They are null until this has run, so a test may use
    // them only once the dialog is initialised.
    SetupLanguageButtons3(m_apply[0], m_apply[1], m_apply[2], 1024, 1025, 11029, kHoverCursorId);
    return true;
  }
  void FitWidthToBackground() override {
    // The width must be final before the buttons are aligned, since AlignItemRight measures from
    // the right edge. With a banner 420 wide the button ends at 420 - 12 = 408; aligned before the
    // fit it would end at 300 - 12 = 288.
    CSkinDialog::FitWidthToBackground();
    ++m_layouts;
    // The apply buttons in the bottom right corner.
    for (const int id : {1024, 1025, 11029}) AlignItemRight(id, 12);
  }
  // Tests call this before RunModal, so that the first layout already works with the new names.
  void SetBanners(const char* german, const char* english, const char* french) {
    m_germanBanner = german;
    m_englishBanner = english;
    m_frenchBanner = french;
  }

  CHoverBitmapButton* m_apply[3] = {};
  int m_layouts = 0;
};

class SkinDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // English texts sit 10000 above the German id and French ones 20000 above. Text 11000 has an
    // English entry at 21000 but none at 31000, which the title test uses to reach the fallback to
    // German.
    static const platform::StringTableEntry kTexts[] = {
        {100, "Transparenter Text auf dem Grau"},
        {10100, "Transparent text on the grey"},
        {20100, "Texte transparent sur le gris"},
        {11000, "KELMORAD Office Integration"},
        {21000, "KELMORAD office integration"},  // English
    };
    platform::ClearStringTable();
    platform::RegisterStringTable(kTexts);
  }
  void TearDown() override {
    platform::ClearStringTable();
    DialogTest::TearDown();
  }
};

TEST_F(SkinDialogTest, ShowsTheBannerAndButtonOfItsLanguage) {
  struct Case {
    const char* stored;
    const char* lang;  // screenshot name
    int width;         // the banner's
    QColor bannerColour;
    int visibleButton;
    const char* text;
  };
  const Case cases[] = {
      {"DE", "de", 420, QColor(0x6B, 0x4A, 0x2F), 1024, "Transparenter Text auf dem Grau"},
      {"EN", "en", 440, QColor(0x2F, 0x4A, 0x6D), 1025, "Transparent text on the grey"},
      {"FR", "fr", 460, QColor(0x4A, 0x2F, 0x6B), 11029, "Texte transparent sur le gris"},
  };
  for (const Case& c : cases) {
    SetUserLanguage(c.stored);
    SampleSkinDialog dialog;
    // Checked before RunModal: the language is fixed by construction, not by showing the dialog.
    EXPECT_EQ(dialog.GetLanguage(), c.stored);
    RunModal(dialog, "skin-dialog", c.lang, [&](platform::CDialog&) {
      EXPECT_EQ(dialog.width(), c.width) << c.stored;
      EXPECT_EQ(dialog.height(), 260);
      // The banner's band (its lower edge is darker), then the grey below it.
      EXPECT_EQ(PixelAt(dialog, 2, 93), desktop_testing::Opaque(c.bannerColour.darker(150))) << c.stored;
      EXPECT_EQ(PixelAt(dialog, 2, 100), QColor(0xA3, 0xA3, 0xA3)) << c.stored;
      // The transparent text has the grey behind it; the plain one its face.
      EXPECT_EQ(PixelAt(dialog, 318, 112), QColor(0xA3, 0xA3, 0xA3));
      EXPECT_NE(PixelAt(dialog, 138, 142), QColor(0xA3, 0xA3, 0xA3));
      for (const int id : {1024, 1025, 11029}) EXPECT_EQ(dialog.IsDlgItemVisible(id), id == c.visibleButton) << id;
      // The right edge follows the banner's width, for example 460 - 12 = 448 in French, which
      // proves that the alignment ran after the fit.
      EXPECT_EQ(dialog.GetItemRect(c.visibleButton).right, c.width - 12);
      EXPECT_EQ(dialog.GetDlgItemText(1001), c.text);
      EXPECT_EQ(dialog.m_apply[0]->cursor().shape(), Qt::PointingHandCursor);
      dialog.EndDialog(platform::IDOK);
    });
  }
}

TEST_F(SkinDialogTest, AnUnknownLanguageKeepsTheTemplatesButtonsAndShowsTheGermanBanner) {
  SetUserLanguage("IT");
  SampleSkinDialog dialog;
  RunModal(dialog, "", "", [&](platform::CDialog&) {
    EXPECT_EQ(dialog.width(), 420);
    // No variant matches "IT", so none is hidden and all three buttons lie on top of each other in
    // their common rectangle.
    for (const int id : {1024, 1025, 11029}) EXPECT_TRUE(dialog.IsDlgItemVisible(id)) << id;
    dialog.EndDialog(platform::IDOK);
  });
}

TEST_F(SkinDialogTest, WidthFitBounds) {
  struct Case {
    const char* banner;
    int width;
  };
  // Widths 101 to 999 are taken over. 100 and 1000 lie just outside, and a banner that can't be
  // found has no width, so these three keep the dialog's own 300.
  const Case cases[] = {{test_art::TESTBANNER100, 300},  {test_art::TESTBANNER101, 101},
                        {test_art::TESTBANNER642, 642},  {test_art::TESTBANNER999, 999},
                        {test_art::TESTBANNER1000, 300}, {"NOSUCHBANNER", 300}};
  SetUserLanguage("DE");
  for (const Case& c : cases) {
    SampleSkinDialog dialog;
    // The same name in all three places makes the result independent of the language.
    dialog.SetBanners(c.banner, c.banner, c.banner);
    RunModal(dialog, "", "", [&](platform::CDialog&) {
      EXPECT_EQ(dialog.width(), c.width) << c.banner;
      EXPECT_EQ(dialog.height(), 260) << c.banner;
      dialog.EndDialog(platform::IDOK);
    });
  }
}

TEST_F(SkinDialogTest, GreyFillsUnderTheBannerAndEverywhereWithoutOne) {
  SetUserLanguage("EN");
  {
    // A banner taller than 200 pixels stays visible: the grey starts under it.
    SampleSkinDialog dialog;
    // Only the English banner is set, and the user is English, so the tall picture must come from
    // that place.
    dialog.SetBanners("", test_art::TESTBANNERTALL, "");
    RunModal(dialog, "", "", [&](platform::CDialog&) {
      // y 238 is still in the banner's darker lower edge and y 245 is below it. A fill that
      // started at a fixed 200 would already have painted over the first point.
      EXPECT_EQ(PixelAt(dialog, 2, 238), desktop_testing::Opaque(QColor(0x2F, 0x6B, 0x6B).darker(150)));
      EXPECT_EQ(PixelAt(dialog, 2, 245), QColor(0xA3, 0xA3, 0xA3));
      dialog.EndDialog(platform::IDOK);
    });
  }
  {
    // A French user of a dialog without a French banner: all grey.
    SetUserLanguage("FR");
    SampleSkinDialog dialog;
    dialog.SetBanners(test_art::TESTBANNER_DE, test_art::TESTBANNER_EN, "");
    RunModal(dialog, "", "", [&](platform::CDialog&) {
      // An empty name for a known language means no banner. The German one stands in only for
      // languages that are not known.
      EXPECT_TRUE(dialog.Banner().isNull());
      EXPECT_EQ(dialog.width(), 300);
      EXPECT_EQ(PixelAt(dialog, 2, 2), QColor(0xA3, 0xA3, 0xA3));
      dialog.EndDialog(platform::IDOK);
    });
  }
}

TEST_F(SkinDialogTest, TitleWithVersionWhenTheProgramHasATitleText) {
  SetUserLanguage("EN");
  SampleSkinDialog client;
  RunModal(client, "", "", [&](platform::CDialog&) { client.EndDialog(platform::IDOK); });
  // The small "o" in "office" shows that entry 21000 was used and not the German 11000.
  EXPECT_EQ(client.GetWindowText(), "KELMORAD office integration 5.02");

  SetUserLanguage("FR");
  SampleSkinDialog installer(SkinTitle{11000, 5, 1});
  RunModal(installer, "", "", [&](platform::CDialog&) { installer.EndDialog(platform::IDOK); });
  EXPECT_EQ(installer.GetWindowText(), "KELMORAD Office Integration 5.01");  // no French text: the German one

  // 12345 has no entry in any language, so no title is built and the version is not appended to
  // the old one either.
  SampleSkinDialog none(SkinTitle{12345, 5, 2});
  RunModal(none, "", "", [&](platform::CDialog&) { none.EndDialog(platform::IDOK); });
  EXPECT_EQ(none.GetWindowText(), "Beispiel");  // the template's title stays
}

TEST_F(SkinDialogTest, LanguageButtonsAndTextsByLanguage) {
  struct Case {
    const char* language;
    bool german;
    bool english;
    bool french;
  };
  SetUserLanguage("FR");
  {
    // Two variants: French users get the English one.
    SampleSkinDialog dialog;
    CHoverBitmapButton* german = nullptr;
    CHoverBitmapButton* english = nullptr;
    // Both pointers are filled although one button gets hidden. The dialog never runs in this
    // test, so IsDlgItemVisible has to report a control's own state and not what is on the screen.
    dialog.SetupLanguageButtons2(german, english, 1024, 1025, kHoverCursorId);
    EXPECT_NE(german, nullptr);
    EXPECT_FALSE(dialog.IsDlgItemVisible(1024));
    EXPECT_TRUE(dialog.IsDlgItemVisible(1025));
  }
  const Case cases[] = {{"DE", true, false, false},  {"GER", true, false, false}, {"ENG", false, true, false},
                        {"EN", false, true, false},  {"FRA", false, false, true}, {"FR", false, false, true}};
  for (const Case& c : cases) {
    // A new dialog for each case, so that buttons hidden by the case before can't affect the
    // result. The language passed in decides here, not the stored "FR".
    SampleSkinDialog dialog;
    dialog.ShowByLanguage(c.language, 1024, 1025, 11029);
    EXPECT_EQ(dialog.IsDlgItemVisible(1024), c.german) << c.language;
    EXPECT_EQ(dialog.IsDlgItemVisible(1025), c.english) << c.language;
    EXPECT_EQ(dialog.IsDlgItemVisible(11029), c.french) << c.language;
  }
  SampleSkinDialog dialog;
  // Hiding one button first makes "nothing changes" visible: a call that showed all of them would
  // bring 1025 back.
  dialog.ShowDlgItem(1025, false);
  dialog.ShowByLanguage("it", 1024, 1025, 11029);  // nothing changes
  EXPECT_TRUE(dialog.IsDlgItemVisible(1024));
  EXPECT_FALSE(dialog.IsDlgItemVisible(1025));
  EXPECT_TRUE(dialog.IsDlgItemVisible(11029));
  dialog.SetDlgItemTextById(9999, 100);  // a missing control is ignored
  // A pointer that is not null to begin with, never dereferenced, so the last check proves that a
  // failed setup resets it.
  CHoverBitmapButton* button = reinterpret_cast<CHoverBitmapButton*>(1);
  EXPECT_FALSE(dialog.SetupBitmapButton(button, 1003, kHoverCursorId).has_value());  // not a bitmap button
  EXPECT_EQ(button, nullptr);
}

}  // namespace
