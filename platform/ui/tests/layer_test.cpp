// The small parts of the window layer: text conversion at the widget edge,
// pictures by name, the application font, the scripted user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include "platform/ui/ApplicationLook.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "platform/ui/tests/Artwork.h"

namespace {

TEST(UiTextTest, Windows1252AtTheWidgetEdge) {
  struct Case {
    const char* text1252;
    const char* utf8;
  };
  // Each pair is checked in both directions, so only texts that survive the round trip belong
  // here; lossy ones are tested after the loop.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},                        // euro sign
      {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "ÄÖÜäöüß"},     // umlauts
      {"\x84quote\x93", "„quote“"},
      {"\xE9t\xE9", "été"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ToQString(c.text1252), QString::fromUtf8(c.utf8)) << c.utf8;
    EXPECT_EQ(platform::FromQString(QString::fromUtf8(c.utf8)), c.text1252) << c.utf8;
  }
  EXPECT_EQ(platform::ToQString("\x81"), QString(QChar(0xFFFD)));  // unassigned byte
  // Each character without a place in the code page becomes one question mark, so two characters
  // give two.
  EXPECT_EQ(platform::FromQString(QString::fromUtf8("Ω≠")), "??");  // not in 1252
  // The explicit length carries the zero byte along; built from a plain literal, the view would
  // end after "a" with size 1.
  EXPECT_EQ(platform::ToQString(std::string_view("a\0b", 3)).size(), 3);
}

TEST(BitmapsTest, PicturesByNameFromTheBuildsArtwork) {
  const QPixmap banner = platform::LoadBitmap(test_art::TESTBANNER);
  ASSERT_FALSE(banner.isNull());
  EXPECT_EQ(banner.size(), QSize(300, 60));
  for (const char* state : {"U", "D", "F", "X"}) {
    // The state letter is appended to the common prefix, so one button needs four pictures, all of
    // the same size.
    const QPixmap button = platform::LoadBitmap(std::string(test_art::TESTBUTTON_) + state);
    ASSERT_FALSE(button.isNull()) << state;
    EXPECT_EQ(button.size(), QSize(80, 24)) << state;
  }
  EXPECT_TRUE(platform::HasBitmap("TESTBANNER"));
  EXPECT_FALSE(platform::HasBitmap("NOSUCHPICTURE"));
  // An unknown name, an empty one and one with a path in it give a null picture, which callers can
  // test for.
  EXPECT_TRUE(platform::LoadBitmap("NOSUCHPICTURE").isNull());
  EXPECT_TRUE(platform::LoadBitmap("").isNull());
  EXPECT_TRUE(platform::LoadBitmap("../TESTBANNER").isNull());
  EXPECT_FALSE(platform::LoadIcon(128).isNull());
  EXPECT_TRUE(platform::LoadIcon(129).isNull());
  EXPECT_EQ(platform::LoadCursor(166).shape(), Qt::PointingHandCursor);
  // Unlike an icon, a cursor has a visible fallback: number 1 gives the plain arrow.
  EXPECT_EQ(platform::LoadCursor(1).shape(), Qt::ArrowCursor);
}

TEST(ApplicationLookTest, TheApplicationFontIsLiberationSans) {
  // The widget test main set it up as every program does.
  EXPECT_EQ(QApplication::font().family(), platform::kApplicationFontFamily);
  QLabel label("Kelmorad");
  // QFontInfo tells which font is really used, while family() just repeats the name asked for.
  // This check therefore fails when the font can't be loaded.
  EXPECT_EQ(QFontInfo(label.font()).family(), platform::kApplicationFontFamily);
}

TEST(ScriptedUiTest, AnswersMessageBoxesAndDialogsAndRecordsThem) {
  platform::testing::CScriptedUi ui;
  ui.QueueAnswer(platform::IDNO);
  // The second answer is a function, so it must meet the dialog and not the message box; the order
  // of the queue decides that.
  ui.QueueAnswer([](platform::CDialog& dialog) {
    dialog.SetDlgItemText(5, "changed");
    return platform::IDYES;
  });
  EXPECT_EQ(platform::ShowMessageBox(nullptr, "Wirklich l\xF6schen?", "Frage", platform::MB_YESNO), platform::IDNO);

  platform::CDialog dialog(164);
  dialog.SetWindowText("Fehler");
  // The labels are created without a parent, yet the recording below finds them among the dialog's
  // children, so AddControl has to adopt them.
  dialog.AddControl(5, new QLabel("Text"));
  auto* hidden = dialog.AddControl(6, new QLabel("Hidden"));
  hidden->hide();
  EXPECT_EQ(dialog.DoModal(), platform::IDYES);
  // The change made by the queued function stays in the dialog after the run, while the record
  // keeps the earlier text.
  EXPECT_EQ(dialog.GetDlgItemText(5), "changed");
  // Nothing queued: message boxes take their first button, dialogs cancel.
  EXPECT_EQ(platform::ShowMessageBox(nullptr, "Fertig", "Info"), platform::IDOK);
  // The same dialog object runs a second time and is recorded again, which makes four windows in
  // all.
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);

  const auto& shown = ui.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_FALSE(shown[0].isDialog);
  EXPECT_EQ(shown[0].text, "Wirklich l\xF6schen?");
  EXPECT_EQ(shown[0].caption, "Frage");
  EXPECT_EQ(shown[0].type, platform::MB_YESNO);
  EXPECT_TRUE(shown[1].isDialog);
  EXPECT_EQ(shown[1].templateId, 164);
  EXPECT_EQ(shown[1].caption, "Fehler");
  EXPECT_EQ(shown[1].texts.at(5), "Text");  // recorded before the answer
  EXPECT_EQ(shown[1].hidden, std::set<int>{6});
  EXPECT_EQ(shown[1].answer, platform::IDYES);
  EXPECT_EQ(shown[3].answer, platform::IDCANCEL);
}

}  // namespace
