// The message box's buttons speak the program's interface language: the
// table of their texts, and the real box as it shows them.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ApplicationLook.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"

namespace {

using platform::MessageBoxButton;
using Buttons = std::vector<std::pair<int, std::string>>;

// Flattens the buttons to plain pairs, which EXPECT_EQ can compare and print. The vector keeps the
// order, so a set with the right texts in the wrong order fails too.
Buttons Listed(const std::vector<MessageBoxButton>& buttons) {
  Buttons out;
  for (const MessageBoxButton& button : buttons) out.emplace_back(button.answer, button.text);
  return out;
}

TEST(MessageBoxTest, TheButtonTextsOfEachSetInEachLanguage) {
  using namespace platform;
  // One row is a language code, the type as a caller would pass it and the buttons expected from
  // left to right in the list. Several German rows add an icon flag to the type, which must not
  // change the set: MB_YESNO | MB_ICONQUESTION still gives just Ja and Nein.
  struct Case {
    const char* language;
    unsigned type;
    Buttons buttons;
  };
  // Texts are single-byte here, so the accented letter of the French retry text is the one byte
  // E9. Its literal is split in two because a hex escape takes every hex digit that follows, and
  // the next letter "e" is one.
  const Case cases[] = {
      {"DE", MB_OK | MB_ICONERROR, {{IDOK, "OK"}}},
      {"DE", MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}}},
      {"DE", MB_YESNO | MB_ICONQUESTION, {{IDYES, "Ja"}, {IDNO, "Nein"}}},
      {"DE", MB_YESNOCANCEL, {{IDYES, "Ja"}, {IDNO, "Nein"}, {IDCANCEL, "Abbrechen"}}},
      {"DE", MB_RETRYCANCEL | MB_ICONWARNING, {{IDRETRY, "Wiederholen"}, {IDCANCEL, "Abbrechen"}}},
      {"EN", MB_OK, {{IDOK, "OK"}}},
      {"EN", MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
      {"EN", MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}},
      {"EN", MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}},
      {"EN", MB_RETRYCANCEL, {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}},
      {"FR", MB_OK, {{IDOK, "OK"}}},
      {"FR", MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Annuler"}}},
      {"FR", MB_YESNO, {{IDYES, "Oui"}, {IDNO, "Non"}}},
      {"FR", MB_YESNOCANCEL, {{IDYES, "Oui"}, {IDNO, "Non"}, {IDCANCEL, "Annuler"}}},
      {"FR", MB_RETRYCANCEL, {{IDRETRY, "R\xE9" "essayer"}, {IDCANCEL, "Annuler"}}},
      // No language yet, or one without texts of its own: English.
      {"", MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}},
      {"IT", MB_YESNOCANCEL, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}},
      {"de", MB_YESNO, {{IDYES, "Yes"}, {IDNO, "No"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Listed(MessageBoxButtons(c.type, c.language)), c.buttons) << c.language << " " << c.type;
  }
}

// What the answerer reads off a box, for the buttons of `type` in `language`.
platform::testing::MessageBoxAnswerer::Buttons Expected(unsigned type, const std::string& language) {
  // Keyed by Qt's button and not by position, so the comparison with a real box covers which
  // buttons exist and what they say, while their order is left to the table test above.
  platform::testing::MessageBoxAnswerer::Buttons out;
  for (const MessageBoxButton& button : platform::MessageBoxButtons(type, language)) {
    // Turns the answer code into Qt's button. Ok is the fallback for an answer that matches none
    // of the four others, so a new answer code needs its own branch here or it would be entered as
    // Ok.
    const QMessageBox::StandardButton standard = button.answer == platform::IDYES      ? QMessageBox::Yes
                                                 : button.answer == platform::IDNO     ? QMessageBox::No
                                                 : button.answer == platform::IDRETRY  ? QMessageBox::Retry
                                                 : button.answer == platform::IDCANCEL ? QMessageBox::Cancel
                                                                                       : QMessageBox::Ok;
    // The text comes out as UTF-8, unlike the table's own bytes: the E9 of the French retry text
    // becomes C3 A9.
    out[standard] = platform::ToQString(button.text).toStdString();
  }
  return out;
}

TEST(MessageBoxTest, TheRealBoxShowsTheButtonsInTheProgramsLanguage) {
  using namespace platform;
  // The language outlives a single box, so the one found here is put back at the end for the tests
  // that follow.
  const std::string before = QtTextsLanguage();
  // The language changes while the program runs: each box takes the one of
  // its moment. French has no Qt translation, the table alone gives it.
  for (const std::string language : {"DE", "FR", "EN", "DE"}) {
    SCOPED_TRACE(language);
    SetQtTextsLanguage(language);
    struct Box {
      unsigned type;
      QMessageBox::StandardButton click;
      int answer;
    };
    const Box boxes[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Yes, IDYES},
        {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONERROR, QMessageBox::Retry, IDRETRY},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK},
    };
    for (const Box& box : boxes) {
      // Has to exist before the box is shown, since ShowMessageBox returns only with an answer. A
      // new answerer for each box also means that exactly one set of buttons has been seen
      // afterwards, which the size check confirms before element 0 is read.
      platform::testing::MessageBoxAnswerer answers(language == "DE" ? "de" : language == "FR" ? "fr" : "en",
                                          {{box.type == (MB_YESNO | MB_ICONQUESTION) ? "MessageBox-question" : "",
                                            box.click}});
      EXPECT_EQ(ShowMessageBox(nullptr, "Weiter?", "Frage", box.type), box.answer) << box.type;
      ASSERT_EQ(answers.SeenButtons().size(), 1u);
      EXPECT_EQ(answers.SeenButtons()[0], Expected(box.type, language)) << box.type;
    }
  }
  SetQtTextsLanguage(before);
}

}  // namespace
