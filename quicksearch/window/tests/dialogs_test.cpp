// The quick-search tool's dialogs headless: the settings dialog (defaults,
// texts by language, the language chosen in the list, a hot key changed and
// applied), the hot-key dialog's capture, the authentication dialog (texts
// and buttons by language, the masked password, what OK and Cancel give),
// the dictionary list's drawing, and the tool's message and question forms.
// Screenshots of each dialog in German, English and French.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include "foundation/desktop/ErrorDialog.h"
#include "foundation/desktop/MessageDialogs.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/VirtualKeys.h"
#include "quicksearch/window/AuthenticationDialog.h"
#include "quicksearch/window/FlagComboBox.h"
#include "quicksearch/window/QuickSearchSettingsDialog.h"
#include "quicksearch/window/tests/window_support.h"

namespace {

using Settings = CQuickSearchSettingsDialog;

// The dialog's picture at `point` equals the banner `name`'s there.
bool ShowsBanner(QWidget& dialog, const char* name, QPoint point = QPoint(60, 20)) {
  // Compares a single pixel, which presumes the banner is painted unscaled from the top left
  // corner. In the two settings dialogs the default point (60, 20) lies well above the first
  // control, at y = 98 or lower. A bitmap that fails to load counts as a mismatch, and the null
  // test comes first so that no pixel is read from it.
  const QImage shown = dialog.grab().toImage();
  const QImage banner = platform::LoadBitmap(name).toImage();
  return !banner.isNull() && shown.pixel(point) == banner.pixel(point);
}

// The part of `widget` its parents leave to be seen, in `top`'s coordinates.
QRect ShownPart(const QWidget& widget, const QWidget& top) {
  // Starts with the widget's full rectangle and cuts it with each ancestor below `top`, so a label
  // inside a scroll area shrinks to what the viewport lets through. `top` itself does not clip.
  QRect shown(widget.mapTo(&top, QPoint(0, 0)), widget.size());
  for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &top; up = up->parentWidget())
    shown &= QRect(up->mapTo(&top, QPoint(0, 0)), up->size());
  return shown;
}

CKeyboardState Held(std::initializer_list<std::uint8_t> keys) {
  // The braces set each entry to false, so only the listed keys count as held. The virtual-key
  // code is the index.
  CKeyboardState state{};
  for (const std::uint8_t key : keys) state[key] = true;
  return state;
}

TEST(QuickSearchSettingsDialog, ShowsTheStoredHotKeysAndItsTextsInEachLanguage) {
  qs_test::PrivateHome home("settings-texts");
  // Written before a dialog exists, because OnInitDialog is what loads the combinations. The flags
  // stand in the order Alt, Ctrl, Shift, while the display order is Ctrl, Shift, Alt: {1, 0, 1}
  // reads "[Shift] + [Alt]". The other direction is left unset, so its default shows.
  WriteHotKeySetting(HotKeyDirection::EnDe, {1, 0, 1, 0x74});  // Alt+Shift+F5
  struct Case {
    const char* language;
    const char* title;
    const char* deEnLabel;
    const char* modifiers;  // DE->EN: the default Ctrl+Shift+D
    const char* enDeModifiers;
    int shownApply;
    const char* banner;
  };
  // The expected texts are Latin-1 bytes. "\xDC" stands in a literal of its own because a hex
  // escape takes in every hex digit that follows, and "be" of "bersetzung" would become part of
  // it. "\xE8" needs no split, as "t" and "m" are not hex digits.
  const Case cases[] = {
      {"DE", "KELMORAD Schnellsuche - Systemeinstellungen", "\xDC" "bersetzung Deutsch -> Englisch",
       "[Strg] + [Umschalt]", "[Umschalt] + [Alt]", Settings::IDC_APPLY_DE, "BGMANAGEMENTDE"},
      {"EN", "KELMORAD Quick Search - System management", "Translation German -> English", "[Ctrl] + [Shift]",
       "[Shift] + [Alt]", Settings::IDC_APPLY_EN, "BGMANAGEMENTEN"},
      {"FR", "KELMORAD Quick Search - Param\xE8tres syst\xE8me", "Traduire Allemand -> Anglais", "[Ctrl] + [Shift]",
       "[Shift] + [Alt]", Settings::IDC_APPLY_FR, "BGMANAGEMENTFR"},
  };
  for (const Case& c : cases) {
    Settings dialog;
    // The language and the translation direction are set before OnInitDialog, since that call
    // fills the controls from the model. GER and ENG lead to the "German -> English" label.
    dialog.SetLanguage(c.language);
    dialog.Model().SetSourceLanguage("GER");
    dialog.Model().SetTargetLanguage("ENG");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetWindowText(), c.title);
    EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_LABEL), c.deEnLabel);
    EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_MODIFIERS), c.modifiers);
    EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_KEY), "D");
    EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_ENDE_MODIFIERS), c.enDeModifiers);
    EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_ENDE_KEY), "F5");
    // Exactly one variant may show, and all three must share the German button's rectangle, which
    // is the work of FitWidthToBackground.
    for (const int apply : {Settings::IDC_APPLY_DE, Settings::IDC_APPLY_EN, Settings::IDC_APPLY_FR}) {
      EXPECT_EQ(dialog.IsDlgItemVisible(apply), apply == c.shownApply) << c.language;
      EXPECT_EQ(dialog.GetDlgItem(apply)->geometry(), dialog.GetDlgItem(Settings::IDC_APPLY_DE)->geometry());
    }
    platform::testing::SaveScreenshot(dialog, "settings", c.language);
    EXPECT_TRUE(ShowsBanner(dialog, c.banner)) << c.language;
  }
}

TEST(QuickSearchSettingsDialog, ALanguageChosenSwitchesAtOnceAndStaysStoredWhenCancelled) {
  qs_test::PrivateHome home("settings-language");
  Settings dialog;
  dialog.SetLanguage("DE");
  dialog.OnInitDialog();
  auto* list = dialog.GetDlgItemAs<QComboBox>(Settings::IDC_LANGUAGE);
  ASSERT_EQ(list->count(), 3);
  // The entries run German, English, French, so index 0 fits the language set above and index 2
  // below picks French.
  EXPECT_EQ(list->currentIndex(), 0);
  list->setCurrentIndex(2);
  // Changing the index in code does not emit `activated`, so the test sends the signal itself, as
  // a user's pick would.
  emit list->activated(2);
  EXPECT_EQ(dialog.GetWindowText(), "KELMORAD Quick Search - Param\xE8tres syst\xE8me");
  EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_MODIFIERS), "[Ctrl] + [Shift]");
  EXPECT_TRUE(dialog.IsDlgItemVisible(Settings::IDC_CANCEL_FR));
  EXPECT_FALSE(dialog.IsDlgItemVisible(Settings::IDC_CANCEL_DE));
  // The names in the list are translated too: entry 0 still stands for German but now reads in
  // French.
  EXPECT_EQ(platform::FromQString(list->itemText(0)), "Allemand");
  EXPECT_TRUE(ShowsBanner(dialog, "BGMANAGEMENTFR"));
  dialog.OnCommand(Settings::IDC_CANCEL_FR);
  // The tool's own language value was written by the choice itself, so cancelling the dialog does
  // not take it back.
  EXPECT_EQ(ToolValue("Settings\\", "language").ReadString(""), "FR");
  // Cancelled: no hot key and not the shared language were written.
  EXPECT_EQ(ToolValue("Settings\\", "deen_key").ReadDWord(7), 7u);
  // The default "none", like the 7 above, comes back when no value is stored. The product-wide
  // language is written only by Apply.
  EXPECT_EQ(ProductValue("Settings\\", "language").ReadString("none"), "none");
}

TEST(QuickSearchSettingsDialog, AHotKeyCapturedAndAppliedIsStored) {
  qs_test::PrivateHome home("settings-hotkey");
  // The source reports no held keys; the combinations in this test come from direct Capture calls
  // instead of the timer.
  Settings dialog(nullptr, [] { return CKeyboardState{}; });
  dialog.SetLanguage("DE");
  dialog.OnInitDialog();
  platform::testing::CScriptedUi ui;
  // Has to be queued before the command below, which opens the hot-key dialog modally: the script
  // runs in place of the user, and its return value becomes the result of DoModal. The cast to a
  // reference throws if some other dialog appears.
  ui.QueueAnswer([](platform::CDialog& shown) {
    auto& hotKey = dynamic_cast<CHotKeyDialog&>(shown);
    EXPECT_EQ(hotKey.GetDlgItemText(CHotKeyDialog::IDC_MODIFIERS), "[Strg] + [Umschalt]");
    // Ctrl+Alt held, then K.
    hotKey.Capture(Held({VK_CONTROL, VK_MENU}));
    // The modifiers are still held when K joins them, as on a real keyboard, so the state lists
    // all three keys.
    hotKey.Capture(Held({VK_CONTROL, VK_MENU, 'K'}));
    EXPECT_EQ(hotKey.GetDlgItemText(CHotKeyDialog::IDC_MODIFIERS), "[Strg] + [Alt]");
    EXPECT_EQ(hotKey.GetDlgItemText(CHotKeyDialog::IDC_KEY), "K");
    return platform::IDOK;
  });
  dialog.OnCommand(Settings::IDC_CHANGE_DEEN_DE);
  // The settings dialog shows the new combination as soon as the hot-key dialog is confirmed,
  // before anything is stored.
  EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_MODIFIERS), "[Strg] + [Alt]");
  EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_DEEN_KEY), "K");
  // A cancelled hot-key dialog keeps the combination.
  ui.QueueAnswer([](platform::CDialog& shown) {
    // Captures Shift+M and then cancels, so ChangeHotKey returns false and the default key E has
    // to remain.
    dynamic_cast<CHotKeyDialog&>(shown).Capture(Held({VK_SHIFT, 'M'}));
    return platform::IDCANCEL;
  });
  dialog.OnCommand(Settings::IDC_CHANGE_ENDE_DE);
  EXPECT_EQ(dialog.GetDlgItemText(Settings::IDC_ENDE_KEY), "E");
  // The confirmed change so far lives only in the dialog's model; the stored setting must still be
  // the default.
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), DefaultHotKey(HotKeyDirection::DeEn));

  dialog.OnCommand(Settings::IDC_APPLY_DE);
  // Apply stores both directions: Alt and Ctrl set, Shift clear, key K for the changed one, and
  // the unchanged default for the other.
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), (CHotKeyCombination{1, 1, 0, 'K'}));
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe), DefaultHotKey(HotKeyDirection::EnDe));
  // Apply also writes the product-wide language, which a mere choice in the list leaves alone.
  EXPECT_EQ(ProductValue("Settings\\", "language").ReadString(""), "DE");
}

TEST(QuickSearchHotKeyDialog, ShowsTheInstructionAndBannerOfItsLanguage) {
  qs_test::PrivateHome home("hotkey-dialog");
  const std::pair<const char*, const char*> cases[] = {
      {"DE", "BGKEYSHORTCUTDE"}, {"EN", "BGKEYSHORTCUTEN"}, {"FR", "BGKEYSHORTCUTFR"}};
  for (const auto& [language, banner] : cases) {
    // The empty keyboard source means no capture timer starts, so the key passed in, E, is what
    // the field must show.
    CHotKeyDialog dialog(DefaultHotKey(HotKeyDirection::EnDe), language, {});
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.GetDlgItemText(CHotKeyDialog::IDC_INSTRUCTION).empty());
    EXPECT_EQ(dialog.GetDlgItemText(CHotKeyDialog::IDC_KEY), "E");
    platform::testing::SaveScreenshot(dialog, "hotkey", language);
    EXPECT_TRUE(ShowsBanner(dialog, banner)) << language;
  }
}

TEST(QuickSearchAuthenticationDialog, TextsAndButtonsHaveTwoLanguagesAndTheBannerThree) {
  qs_test::PrivateHome home("auth-texts");
  struct Case {
    const char* language;
    const char* title;
    const char* userLabel;
    int apply;
    int hiddenApply;
    const char* banner;
  };
  const Case cases[] = {
      {"DE", "Authentifizierung notwendig", "Benutzername:", CAuthenticationDialog::IDC_APPLY_DE,
       CAuthenticationDialog::IDC_APPLY_EN, "BGAUTHENTICATIONDE"},
      {"EN", "Authentication needed", "Username:", CAuthenticationDialog::IDC_APPLY_EN,
       CAuthenticationDialog::IDC_APPLY_DE, "BGAUTHENTICATIONEN"},
      // French: the English texts and buttons on the French banner.
      {"FR", "Authentication needed", "Username:", CAuthenticationDialog::IDC_APPLY_EN,
       CAuthenticationDialog::IDC_APPLY_DE, "BGAUTHENTICATIONFR"},
  };
  for (const Case& c : cases) {
    CAuthenticationDialog dialog;
    dialog.SetLanguage(c.language);
    // The request data goes into the members first, because OnInitDialog is expected to carry it
    // into the controls.
    dialog.m_strErrorMessage = "ERROR_011: Login failed";
    dialog.m_strContact = "Eva Admin, 0711 123456, eva@firma.example";
    dialog.m_strUserName = "anna";
    dialog.m_strPassword = "geheim-123";
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetWindowText(), c.title);
    EXPECT_EQ(dialog.GetDlgItemText(CAuthenticationDialog::IDC_USERNAME_LABEL), c.userLabel);
    EXPECT_TRUE(dialog.IsDlgItemVisible(c.apply));
    EXPECT_FALSE(dialog.IsDlgItemVisible(c.hiddenApply));
    EXPECT_EQ(dialog.GetDlgItemText(CAuthenticationDialog::IDC_CONTACT), dialog.m_strContact);
    // The password is there, masked.
    EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(CAuthenticationDialog::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    // Masking changes only what is drawn; the control's text is still the real password.
    EXPECT_EQ(dialog.GetDlgItemText(CAuthenticationDialog::IDC_PASSWORD), "geheim-123");
    platform::testing::SaveScreenshot(dialog, "authentication", c.language);
    EXPECT_TRUE(ShowsBanner(dialog, c.banner)) << c.language;
  }
}

// The server's message has as many lines as it needs (three: code, text and
// description, as a login error comes), the texts below it move down, and
// a very long message scrolls. Server texts show as they are, never as
// markup.
TEST(QuickSearchAuthenticationDialog, TheServersWholeMessageShowsAndTheRestMovesBelowIt) {
  qs_test::PrivateHome home("auth-lines");
  std::string longDescription;
  // The sentence has 24 characters with its trailing space, so 60 repeats give 1440, far more than
  // the message area can show at once.
  for (int i = 0; i < 60; ++i) longDescription += "Das Konto ist gesperrt. ";
  struct Case {
    const char* name;
    const char* language;
    std::string message;
    std::string contact;
    bool scrolls;
  };
  const Case cases[] = {
      {"one line", "DE", "ERROR_011", "Eva Admin, 0711 123456, eva@firma.example", false},
      {"three lines", "DE", "ERROR_011_LOGIN\nDie Anmeldung ist fehlgeschlagen.\n (Das Passwort ist falsch.)",
       "Eva Admin, 0711 123456, eva@firma.example", false},
      {"three lines", "EN", "ERROR_011_LOGIN\nLogin failed.\n (The password is wrong.)",
       "Eva Admin, 0711 123456, eva@firma.example", false},
      {"wrapped description and contact", "EN",
       "ERROR_012\nUser unknown\n (The account anna was not found in the directory of the intranet server, "
       "ask the administrator to add it.)",
       "Eva Maria Administratorin der Abteilung Informationstechnik, +49 711 123456-789, "
       "eva.maria.administratorin@informationstechnik.firma.example", false},
      {"very long", "DE", "ERROR_010\nGesperrt\n (" + longDescription + ")", "Eva", true},
      {"markup", "EN", "<b>ERROR_011</b>\n<img src=\"x.png\">", "<i>Eva</i>", false},
  };
  for (const Case& c : cases) {
    CAuthenticationDialog dialog;
    dialog.SetLanguage(c.language);
    dialog.m_strErrorMessage = c.message;
    dialog.m_strContact = c.contact;
    dialog.OnInitDialog();
    dialog.show();  // as the user sees it: the scroll area lays out when shown
    auto* error = dialog.GetDlgItemAs<QLabel>(CAuthenticationDialog::IDC_ERROR);
    ASSERT_NE(error, nullptr);
    // The text must come back unaltered, with its line breaks and any tags.
    EXPECT_EQ(dialog.GetDlgItemText(CAuthenticationDialog::IDC_ERROR), c.message);
    // The label holds its whole text ...
    EXPECT_GE(error->height(), error->heightForWidth(error->width())) << c.name;
    // ... and shows all of it, or at most eight lines and a scroll bar.
    const QRect shown = ShownPart(*error, dialog);
    QScrollArea* scroller = nullptr;
    // Climbs from the label through its parents to the nearest scroll area; qobject_cast gives
    // null for other widgets, so the loop goes on. If there is none, `scroller` stays null, which
    // the scrolling case asserts against.
    for (QWidget* up = error->parentWidget(); up != nullptr && scroller == nullptr; up = up->parentWidget())
      scroller = qobject_cast<QScrollArea*>(up);
    if (c.scrolls) {
      EXPECT_LE(shown.height(), 8 * error->fontMetrics().lineSpacing()) << c.name;
      ASSERT_NE(scroller, nullptr);
      // The scroll range has to cover the hidden part. A label 400 high with 130 showing would
      // need a maximum of at least 270, or its last lines could not be reached.
      EXPECT_GE(scroller->verticalScrollBar()->maximum(), error->height() - shown.height()) << c.name;
    } else {
      // A message that fits must not be clipped at all, so the visible part is as high as the
      // label.
      EXPECT_EQ(shown.height(), error->height()) << c.name;
    }
    // One below the other: message, prompt, contact, the fields, the buttons.
    int bottom = shown.bottom();
    for (const int id : {CAuthenticationDialog::IDC_PROMPT, CAuthenticationDialog::IDC_CONTACT,
                         CAuthenticationDialog::IDC_USERNAME, CAuthenticationDialog::IDC_PASSWORD,
                         CAuthenticationDialog::IDC_APPLY_DE, CAuthenticationDialog::IDC_CANCEL_EN}) {
      const QRect rect = dialog.GetDlgItem(id)->geometry();
      // QRect::bottom() is top + height - 1, so a control that starts directly below the previous
      // one still passes, while an overlap of one pixel fails.
      EXPECT_GT(rect.top(), bottom) << c.name << " " << id;
      // Apply and Cancel stand side by side. If Apply moved the limit down, Cancel would wrongly
      // be required to stand below it.
      if (id != CAuthenticationDialog::IDC_APPLY_DE) bottom = rect.bottom();
    }
    for (const int id : {CAuthenticationDialog::IDC_PROMPT, CAuthenticationDialog::IDC_CONTACT}) {
      auto* label = dialog.GetDlgItemAs<QLabel>(id);
      // heightForWidth is the height the wrapped text needs at the label's width, so a long
      // contact line must have made its label grow.
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.name << " " << id;
    }
    // `bottom` now belongs to the Cancel button, the last id in the loop, so this checks that the
    // window grew along with its contents.
    EXPECT_LT(bottom, dialog.height()) << c.name;
    // With QLabel's default AutoText, "<b>ERROR_011</b>" would be drawn as bold text without its
    // tags.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.GetDlgItemAs<QLabel>(CAuthenticationDialog::IDC_CONTACT)->textFormat(), Qt::PlainText);
    // "three lines" occurs once in German and once in English, so the language in the screenshot's
    // name keeps the two pictures apart.
    if (std::string(c.name) == "three lines" || std::string(c.name) == "very long")
      platform::testing::SaveScreenshot(dialog, std::string("authentication-") + (c.scrolls ? "long" : "three-lines"),
                                        c.language);
  }
}

TEST(QuickSearchAuthenticationDialog, TheWindowGetsTheEntriesOnOkOnly) {
  qs_test::PrivateHome home("auth-window");
  // Stored beforehand so that the end of the test can tell whether either dialog run overwrote it.
  StoreQuickSearchCredentials("anna", "alt");
  qs_window_test::WindowFixture fixture("EN");
  platform::testing::CScriptedUi ui;
  const auto enter = [](const std::string& user, const std::string& password, int id) {
    // Captures by value: the answer runs only when the dialog opens, long after the parameters of
    // `enter` are gone.
    return [=](platform::CDialog& dialog) {
      dialog.SetDlgItemText(CAuthenticationDialog::IDC_USERNAME, user);
      dialog.SetDlgItemText(CAuthenticationDialog::IDC_PASSWORD, password);
      dialog.OnCommand(id);
      // The returned code has to match the button pressed, since it is what the modal call
      // reports.
      return id == CAuthenticationDialog::IDC_APPLY_EN ? platform::IDOK : platform::IDCANCEL;
    };
  };
  CAuthenticationRequest request{"EN", "Login failed", "Eva", "anna", "alt"};
  ui.QueueAnswer(enter("bert", "neu", CAuthenticationDialog::IDC_CANCEL_EN));
  EXPECT_FALSE(fixture.m_window->RunAuthenticationDialog(request));
  // After Cancel the request keeps its old entries although other ones were typed.
  EXPECT_EQ(request.m_strUserName, "anna");
  EXPECT_EQ(request.m_strPassword, "alt");
  ui.QueueAnswer(enter("bert", "neu", CAuthenticationDialog::IDC_APPLY_EN));
  EXPECT_TRUE(fixture.m_window->RunAuthenticationDialog(request));
  EXPECT_EQ(request.m_strUserName, "bert");
  EXPECT_EQ(request.m_strPassword, "neu");
  // Both runs are recorded in order. ASSERT ends the test here on a wrong count, before the
  // entries below are indexed.
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[0].templateId, CAuthenticationDialog::IDD);
  EXPECT_EQ(ui.Shown()[0].texts.at(CAuthenticationDialog::IDC_ERROR), "Login failed");
  // The dialog itself stores nothing.
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(user, "anna");
  EXPECT_EQ(password, "alt");
}

TEST(QuickSearchFlagList, DrawsFlagsDashAndLabelOrOnlyTheBackground) {
  qs_test::PrivateHome home("flags");
  CFlagComboBox box;
  const QRect rect(0, 0, 200, 16);
  const auto draw = [&](const char* text, bool selected) {
    QImage image(rect.size(), QImage::Format_RGB32);
    // Magenta is a colour the list is not expected to paint, so an area DrawItem leaves untouched
    // stands out.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    box.DrawItem(painter, rect, text, selected);
    return image;
  };
  const QImage english = platform::LoadBitmap("FLAG_ENG").toImage();
  const QImage german = platform::LoadBitmap("FLAG_GER").toImage();
  ASSERT_FALSE(english.isNull());
  const QImage item = draw("ENG|GER|Englisch|Englisch -> Deutsch", false);
  // The left flag starts at (3, 3) and the right one at (21, 3). Pixel (6, 4) of a flag is
  // therefore found at (9, 7) and at (27, 7) in the item.
  EXPECT_EQ(item.pixel(3 + 6, 3 + 4), english.pixel(6, 4));    // left flag: English
  EXPECT_EQ(item.pixel(21 + 6, 3 + 4), german.pixel(6, 4));    // right flag: German
  EXPECT_EQ(QColor(item.pixel(18, 8)), QColor(Qt::black));     // the dash
  bool labelDrawn = false;
  // Sampled near the right edge, away from the flags and from the columns searched for the label.
  const QRgb background = item.pixel(190, 1);
  // The label's glyphs depend on the font, so any pixel that differs from the background between x
  // = 40 and 149 is enough. The search stops after the first column with one.
  for (int x = 40; x < 150 && !labelDrawn; ++x)
    for (int y = 0; y < 16; ++y) labelDrawn = labelDrawn || item.pixel(x, y) != background;
  EXPECT_TRUE(labelDrawn);

  // Three parts: only the background, in the selection colour when selected.
  const QImage bare = draw("ENG|GER|Englisch", true);
  // These points would fall on the left flag, the dash and the label of a complete item with four
  // parts; here each must have the highlight colour.
  for (const QPoint point : {QPoint(9, 7), QPoint(18, 8), QPoint(60, 8)})
    EXPECT_EQ(QColor(bare.pixel(point)), box.palette().color(QPalette::Highlight));
}

TEST(QuickSearchMessages, TheToolsFormsFollowTheLanguage) {
  qs_test::PrivateHome home("messages");
  struct Case {
    const char* language;
    int errorTemplate;
    int closeButton;
    int questionTemplate;
  };
  const Case cases[] = {{"DE", IDD_ERROR_DE, CErrorDialog::IDC_CLOSE_DE, IDD_QUESTION_DE},
                        {"EN", IDD_ERROR_EN, CErrorDialog::IDC_CLOSE_EN, IDD_QUESTION_EN_TOOL},
                        {"FR", IDD_ERROR_FR, CErrorDialog::IDC_CLOSE_FR, IDD_QUESTION_FR}};
  for (const Case& c : cases) {
    qs_window_test::WindowFixture fixture(c.language);
    platform::testing::CScriptedUi ui;
    // Answers are used up in the order they are queued: this one serves the error form, the IDYES
    // below the question.
    ui.QueueAnswer([&](platform::CDialog& dialog) {
      EXPECT_TRUE(dialog.IsDlgItemVisible(c.closeButton)) << c.language;
      platform::testing::SaveScreenshot(dialog, "message", c.language);
      return platform::IDOK;
    });
    fixture.m_window->ShowMessage(fixture.m_window->Model().LoadString(quicksearch::IDS_REPLACE_FAILED),
                                  0x80004005, "");
    ui.QueueAnswer(platform::IDYES);
    // IDYES is the answer that has to come back as true.
    EXPECT_TRUE(fixture.m_window->AskQuestion(fixture.m_window->Model().LoadString(quicksearch::IDS_CONNECTION_FAILED),
                                              "KELMORAD"));
    ASSERT_EQ(ui.Shown().size(), 2u);
    EXPECT_EQ(ui.Shown()[0].templateId, c.errorTemplate);
    // The code passed as a number appears in hexadecimal and in parentheses.
    EXPECT_EQ(ui.Shown()[0].texts.at(CErrorDialog::IDC_CODE), "(0x80004005)");
    EXPECT_EQ(ui.Shown()[1].templateId, c.questionTemplate);
  }
}

// A hot key another program holds: the message tells why in the tool's own
// words, in the user's language (never the display's English).
TEST(QuickSearchMessages, AHotKeyAnotherProgramHoldsIsToldInTheToolsWords) {
  qs_test::PrivateHome home("message-hotkey");
  const std::pair<const char*, const char*> cases[] = {
      {"DE",
       "Das Registrieren des Tastaturk\xFCrzels ist fehlgeschlagen, Fehler: die Tastenkombination [Strg] + "
       "[Umschalt] + D wird schon von einem anderen Programm verwendet."},
      {"EN",
       "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Shift] + D is already in use "
       "by another program."}};
  for (const auto& [language, expected] : cases) {
    qs_window_test::WindowFixture fixture(language);
    // 0x44 is the letter D, so this blocks the default Ctrl+Shift+D of the German to English
    // direction and leaves the other default free.
    fixture.m_hotKeys.m_taken = {{MOD_CONTROL | MOD_SHIFT, 0x44}};
    platform::testing::CScriptedUi ui;
    ui.QueueAnswer([&](platform::CDialog& dialog) {
      platform::testing::SaveScreenshot(dialog, "message-hotkey-taken", language);
      return platform::IDOK;
    });
    // As after a cancelled settings dialog: the stored combinations are taken again.
    fixture.m_window->Model().OnSettingsCancelled();
    // Only the blocked combination may raise a message, so a second one, for the free direction,
    // would fail here.
    ASSERT_EQ(ui.Shown().size(), 1u) << language;
    EXPECT_EQ(ui.Shown()[0].texts.at(CErrorDialog::IDC_MESSAGE), expected);
  }
}

}  // namespace
