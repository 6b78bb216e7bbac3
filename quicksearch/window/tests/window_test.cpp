// The quick-search window headless: texts, button variants and menus by
// language (also after the language message), the fixed layout, searching
// and the lists, the hot key and the paste-back through the window, typing
// into the search box from anywhere, and the settings command. Screenshots
// of the window with results in German, English and French.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "platform/ui/UiText.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/window/QuickSearchMenus.h"
#include "quicksearch/window/QuickSearchSettingsDialog.h"
#include "quicksearch/window/tests/window_support.h"

namespace {

using Dlg = CKelmoradOfficeIntDlg;
using qs_window_test::WindowFixture;

std::string FirstMenuText(const QMenu* menu) {
  if (menu == nullptr || menu->actions().isEmpty()) return {};
  return platform::FromQString(menu->actions().front()->text());
}

QAction* ActionFor(const QMenu* menu, int id) {
  if (menu == nullptr) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->data().toInt() == id) return action;
  }
  return nullptr;
}

// Opens `menu` and clicks the item of command `id`, as a person does.
void ClickMenuItem(QMenu& menu, int id) {
  QAction* action = ActionFor(&menu, id);
  ASSERT_NE(action, nullptr) << id;
  menu.popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, 30000));
  const QPoint at = menu.actionGeometry(action).center();
  QTest::mouseMove(&menu, at);
  QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
}

std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(platform::FromQString(box->itemText(i)));
  return items;
}

std::vector<std::string> Items(const QListWidget* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(platform::FromQString(list->item(i)->text()));
  return items;
}

TEST(QuickSearchWindow, TextsButtonsAndMenusFollowTheLanguage) {
  qs_test::PrivateHome home("window-texts");
  struct Case {
    const char* language;
    int shown;  // 0 German, 1 English, 2 French
    const char* title;
    const char* trayFirst;
    const char* helpFirst;
    const char* dictionaryMode;
  };
  const Case cases[] = {
      {"DE", 0, "KELMORAD Schnellsuche 5.01", "KELMORAD Schnellsuche anzeigen", "Einstellungen", "Lexikon"},
      {"EN", 1, "KELMORAD Quick Search 5.01", "Show KELMORAD Quick Search", "Settings", "Dictionary"},
      // French: the French buttons with the English menus.
      {"FR", 2, "KELMORAD Quick Search 5.01", "Show KELMORAD Quick Search", "Settings", "Lexique"},
  };
  for (const Case& c : cases) {
    WindowFixture fixture(c.language);
    Dlg& window = *fixture.m_window;
    const int triples[3][3] = {{Dlg::IDC_SEARCH_DE, Dlg::IDC_SEARCH_EN, Dlg::IDC_SEARCH_FR},
                               {Dlg::IDC_REPLACE_DE, Dlg::IDC_REPLACE_EN, Dlg::IDC_REPLACE_FR},
                               {Dlg::IDC_CANCEL_DE, Dlg::IDC_CANCEL_EN, Dlg::IDC_CANCEL_FR}};
    for (const auto& triple : triples) {
      for (int variant = 0; variant < 3; ++variant)
        EXPECT_EQ(window.IsDlgItemVisible(triple[variant]), variant == c.shown) << c.language << " " << triple[variant];
    }
    EXPECT_EQ(window.GetWindowText(), c.title);
    EXPECT_EQ(FirstMenuText(window.GetTrayMenu()), c.trayFirst);
    EXPECT_EQ(FirstMenuText(window.GetHelpMenu()), c.helpFirst);
    EXPECT_EQ(window.GetDlgItemText(Dlg::IDC_MODE_DICTIONARY), c.dictionaryMode);
  }
}

TEST(QuickSearchWindow, TheLanguageMessageReadsTheSharedLanguageAgain) {
  qs_test::PrivateHome home("window-message");
  WindowFixture fixture("EN");
  Dlg& window = *fixture.m_window;
  ProductValue("Settings\\", "language").SetString("DE");
  window.SendMessage(Dlg::WM_LANGUAGE_CHANGED);
  EXPECT_EQ(window.GetWindowText(), "KELMORAD Schnellsuche 5.01");
  EXPECT_TRUE(window.IsDlgItemVisible(Dlg::IDC_SEARCH_DE));
  // A language of no variant keeps the buttons shown and takes the English menus.
  ProductValue("Settings\\", "language").SetString("IT");
  window.SendMessage(Dlg::WM_LANGUAGE_CHANGED);
  EXPECT_TRUE(window.IsDlgItemVisible(Dlg::IDC_SEARCH_DE));
  EXPECT_FALSE(window.IsDlgItemVisible(Dlg::IDC_SEARCH_EN));
  EXPECT_EQ(FirstMenuText(window.GetTrayMenu()), "Show KELMORAD Quick Search");
}

TEST(QuickSearchWindow, ControlsStandAtTheirPlacesAndTheListsFollowTheWidth) {
  qs_test::PrivateHome home("window-layout");
  WindowFixture fixture("DE");
  Dlg& window = *fixture.m_window;
  EXPECT_EQ(window.width(), 532);
  EXPECT_EQ(window.GetDlgItem(Dlg::IDC_DICTIONARY)->geometry(), QRect(34, 12, 304, 22));
  EXPECT_EQ(window.GetDlgItem(Dlg::IDC_SEARCH)->geometry().topLeft(), QPoint(34, 42));
  EXPECT_EQ(window.GetDlgItem(Dlg::IDC_SEARCH)->geometry().right() + 1, 239);
  EXPECT_EQ(window.GetDlgItem(Dlg::IDC_SEARCH_DE)->pos(), QPoint(262, 42));
  EXPECT_EQ(window.GetDlgItem(Dlg::IDC_MODE_EXTENDED)->pos(), QPoint(111, 68));
  for (const int list : {Dlg::IDC_HITS, Dlg::IDC_TRANSLATIONS}) {
    const QRect rect = window.GetDlgItem(list)->geometry();
    EXPECT_EQ(rect.left(), 8);
    EXPECT_EQ(rect.right() + 1, window.width() - 105);
    // The buttons beside the lists never cover them.
    for (const int button : {Dlg::IDC_REPLACE_DE, Dlg::IDC_CANCEL_FR})
      EXPECT_FALSE(rect.intersects(window.GetDlgItem(button)->geometry())) << list << " " << button;
  }
  EXPECT_FALSE(window.IsDlgItemVisible(Dlg::IDC_BACK));
  EXPECT_FALSE(window.IsDlgItemVisible(Dlg::IDC_MODE_MULTIWORD));
}

TEST(QuickSearchWindow, ASearchFillsTheListsInEveryLanguage) {
  qs_test::PrivateHome home("window-search");
  struct Case {
    const char* language;
    const char* caption;
  };
  const Case cases[] = {{"DE", "Die Lexikon-Suche nach 'Haus' erzielte 3 Treffer"},
                        {"EN", "Dictionary search for 'Haus' returned 3 hits"},
                        {"FR", nullptr}};
  for (const Case& c : cases) {
    WindowFixture fixture(c.language);
    Dlg& window = *fixture.m_window;
    window.GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH)->setEditText("Haus");
    window.OnCommand(Dlg::IDC_SEARCH_DE);
    ASSERT_EQ(fixture.m_backend->m_searches, std::vector<std::string>{"Haus"});
    EXPECT_EQ(Items(window.GetDlgItemAs<QComboBox>(Dlg::IDC_HITS)),
              (std::vector<std::string>{"Haus   (n)", "Hausaufgabe   (f)", "Haust\xFCr   (f)"}));
    EXPECT_EQ(Items(window.GetDlgItemAs<QListWidget>(Dlg::IDC_TRANSLATIONS)),
              (std::vector<std::string>{"house", "home", "building"}));
    if (c.caption != nullptr) {
      EXPECT_EQ(window.GetDlgItemText(Dlg::IDC_HITS_CAPTION), c.caption);
    }
    EXPECT_EQ(window.GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH)->itemText(0), "Haus");  // the history

    // Another hit shows its translations.
    auto* hits = window.GetDlgItemAs<QComboBox>(Dlg::IDC_HITS);
    hits->setCurrentIndex(1);
    emit hits->activated(1);
    EXPECT_EQ(Items(window.GetDlgItemAs<QListWidget>(Dlg::IDC_TRANSLATIONS)),
              (std::vector<std::string>{"homework", "assignment"}));
    hits->setCurrentIndex(0);
    emit hits->activated(0);
    platform::testing::SaveScreenshot(window, "window", c.language);
  }
}

TEST(QuickSearchWindow, TheHotKeyShowsTheHitsAndTheReplaceButtonPastesTheChoice) {
  qs_test::PrivateHome home("window-hotkey");
  WindowFixture fixture("EN");
  Dlg& window = *fixture.m_window;
  ASSERT_EQ(fixture.m_hotKeys.m_registered.size(), 2u);
  // Nothing to paste yet: no replace button works, the French one neither.
  for (const int replace : {Dlg::IDC_REPLACE_DE, Dlg::IDC_REPLACE_EN, Dlg::IDC_REPLACE_FR})
    EXPECT_FALSE(window.IsDlgItemEnabled(replace)) << replace;
  platform::testing::CScriptedUi ui;
  fixture.m_hotKeys.Press(window.Model().GetHotKeyDeEn());
  ASSERT_EQ(fixture.m_backend->m_searches, std::vector<std::string>{"Haus"});
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(ui.Shown().empty());
  // The word went into the history; the box is ready for the next one.
  EXPECT_EQ(window.GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH)->itemText(0), "Haus");
  EXPECT_EQ(window.GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH)->currentText(), "");
  EXPECT_EQ(window.GetDlgItemText(Dlg::IDC_HITS_CAPTION), "Dictionary search for 'Haus' returned 3 hits");

  // The choice in the list reaches the model; the replace buttons follow.
  auto* translations = window.GetDlgItemAs<QListWidget>(Dlg::IDC_TRANSLATIONS);
  translations->setCurrentRow(1);
  for (const int replace : {Dlg::IDC_REPLACE_DE, Dlg::IDC_REPLACE_EN, Dlg::IDC_REPLACE_FR})
    EXPECT_TRUE(window.IsDlgItemEnabled(replace)) << replace;
  window.OnCommand(Dlg::IDC_REPLACE_EN);
  EXPECT_EQ(fixture.m_desktop.m_fieldText, "Das  home\n steht");
  // The paste-back hides the window (no tray here: minimised).
  EXPECT_TRUE(window.IsOutOfSight());
}

TEST(QuickSearchWindow, TypingAnywhereTypesIntoTheSearchBoxAndEnterSearches) {
  qs_test::PrivateHome home("window-typing");
  WindowFixture fixture("DE");
  Dlg& window = *fixture.m_window;
  auto* search = window.GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH);
  search->setEditText("alt");
  QWidget* hits = window.GetDlgItem(Dlg::IDC_HITS);
  for (const char* letter : {"H", "u"}) {
    QKeyEvent key(QEvent::KeyPress, letter[0] == 'H' ? Qt::Key_H : Qt::Key_U, Qt::NoModifier, letter);
    QApplication::sendEvent(hits, &key);
    hits->setFocus();
  }
  // Each character replaces the search box's whole text.
  EXPECT_EQ(search->currentText(), "u");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(search->lineEdit(), &enter);
  EXPECT_EQ(fixture.m_backend->m_searches, std::vector<std::string>{"u"});
}

TEST(QuickSearchWindow, SettingsGiveTheHotKeysBackAndTakeThemAgain) {
  qs_test::PrivateHome home("window-settings");
  WindowFixture fixture("DE");
  Dlg& window = *fixture.m_window;
  platform::testing::CScriptedUi ui;

  // Cancelled: the stored hot keys come back; a language chosen meanwhile stays stored.
  ui.QueueAnswer([&](platform::CDialog& dialog) {
    EXPECT_TRUE(fixture.m_hotKeys.m_registered.empty());
    auto* language = dialog.GetDlgItemAs<QComboBox>(CQuickSearchSettingsDialog::IDC_LANGUAGE);
    language->setCurrentIndex(2);
    emit language->activated(2);
    return platform::IDCANCEL;
  });
  window.OnCommand(quicksearch::ID_SETTINGS);
  EXPECT_EQ(fixture.m_hotKeys.m_registered.size(), 2u);
  EXPECT_EQ(ToolValue("Settings\\", "language").ReadString(""), "FR");
  EXPECT_EQ(window.GetWindowText(), "KELMORAD Schnellsuche 5.01");

  // Applied: the dialog's language and combinations are taken.
  ui.QueueAnswer([&](platform::CDialog& dialog) {
    auto& settings = dynamic_cast<CQuickSearchSettingsDialog&>(dialog);
    settings.Model().SetDeEnHotKey({1, 1, 0, 'K'});
    auto* language = dialog.GetDlgItemAs<QComboBox>(CQuickSearchSettingsDialog::IDC_LANGUAGE);
    language->setCurrentIndex(1);
    emit language->activated(1);
    settings.OnCommand(CQuickSearchSettingsDialog::IDC_APPLY_EN);
    return platform::IDOK;
  });
  window.OnCommand(quicksearch::ID_SETTINGS);
  EXPECT_EQ(window.GetWindowText(), "KELMORAD Quick Search 5.01");
  EXPECT_EQ(fixture.m_hotKeys.m_registered[window.Model().GetHotKeyDeEn()],
            std::make_pair(MOD_ALT | MOD_CONTROL, std::uint8_t('K')));
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), (CHotKeyCombination{1, 1, 0, 'K'}));
  EXPECT_EQ(ProductValue("Settings\\", "language").ReadString(""), "EN");
}

// The settings as a person opens them: from the tray menu and from the help
// menu. Taking a new language builds both menus anew while the clicked menu
// is still handling its item; the old menu must outlive that, and the tool
// goes on working (the next hot key searches).
TEST(QuickSearchWindow, SettingsOpenedFromAMenuChangeTheLanguageAndTheToolGoesOn) {
  qs_test::PrivateHome home("window-settings-menu");
  for (const bool fromTray : {true, false}) {
    WindowFixture fixture("DE");
    Dlg& window = *fixture.m_window;
    if (!fromTray) window.RestoreFromTray();
    platform::testing::CScriptedUi ui;
    ui.QueueAnswer([&](platform::CDialog& dialog) {
      auto& settings = dynamic_cast<CQuickSearchSettingsDialog&>(dialog);
      settings.Model().SetEnDeHotKey({0, 1, 1, 'Q'});
      auto* language = dialog.GetDlgItemAs<QComboBox>(CQuickSearchSettingsDialog::IDC_LANGUAGE);
      language->setCurrentIndex(1);
      emit language->activated(1);
      settings.OnCommand(CQuickSearchSettingsDialog::IDC_APPLY_EN);
      return platform::IDOK;
    });
    QMenu* menu = fromTray ? window.GetTrayMenu() : window.GetHelpMenu();
    ASSERT_NE(menu, nullptr);
    const QPointer<QMenu> clicked(menu);
    if (fromTray) platform::testing::SaveScreenshot(window, "window-before-settings", "de");
    ClickMenuItem(*menu, quicksearch::ID_SETTINGS);
    ASSERT_EQ(ui.Shown().size(), 1u) << fromTray;
    // The menu the click went to is still there when the click is over.
    EXPECT_FALSE(clicked.isNull()) << fromTray;
    EXPECT_EQ(window.GetWindowText(), "KELMORAD Quick Search 5.01");
    EXPECT_EQ(FirstMenuText(window.GetTrayMenu()), "Show KELMORAD Quick Search");
    EXPECT_EQ(FirstMenuText(window.GetHelpMenu()), "Settings");
    if (fromTray) platform::testing::SaveScreenshot(window, "window-after-settings", "en");
    EXPECT_EQ(fixture.m_hotKeys.m_registered[window.Model().GetHotKeyEnDe()],
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t('Q')));
    // The old menu goes once the event loop has it back.
    for (int round = 0; round < 100 && !clicked.isNull(); ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(clicked.isNull()) << fromTray;

    // The new menus work as the old ones did, and so do the hot keys.
    fixture.m_hotKeys.Press(window.Model().GetHotKeyDeEn());
    EXPECT_EQ(fixture.m_backend->m_searches, std::vector<std::string>{"Haus"}) << fromTray;
    QMenu* newMenu = fromTray ? window.GetTrayMenu() : window.GetHelpMenu();
    ASSERT_NE(newMenu, nullptr);
    ui.QueueAnswer(platform::IDCANCEL);
    ClickMenuItem(*newMenu, quicksearch::ID_SETTINGS);
    EXPECT_EQ(ui.Shown().size(), 2u) << fromTray;
  }
}

}  // namespace
