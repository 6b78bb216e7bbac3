// The quick-search tool on a real X server (an Xvfb each test starts itself):
// the hot key pressed with xdotool in a target application, the word
// captured through the clipboard, the translation pasted back, the user's
// clipboard kept; hot keys another client holds, at the start and chosen in
// the settings; the clipboard saver with several formats; the desktop's
// windows and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include "quicksearch/ClipboardSaver.h"
#include "quicksearch/IntranetBackend.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QtClipboard.h"
#include "quicksearch/QtEventLoop.h"
#include "quicksearch/QuickSearchModel.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/X11Desktop.h"
#include "quicksearch/X11HotKeys.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "quicksearch/tests/x11/x11_support.h"

namespace {

using qs_x11::ChildProgram;
using qs_x11::PumpUntil;
using qs_x11::RunPumping;

using qs_x11::ExpectUserClipboard;
using qs_x11::FillClipboard;
using qs_x11::ReadClipboard;

class X11QuickSearch : public ::testing::Test {
 protected:
  // The window of a target application whose text field holds `text` (focused).
  WindowId StartTarget(const std::string& text, const std::string& windowClass = "qs-target") {
    m_target = std::make_unique<ChildProgram>(QUICKSEARCH_TEST_TARGET,
                                              std::vector<std::string>{"--edit", text, "--class", windowClass});
    const std::optional<std::string> ready = m_target->WaitLine("READY ");
    if (!ready) return 0;
    const std::string id = ready->substr(6);
    RunPumping("/usr/bin/xdotool", {"windowfocus", "--sync", id});
    return std::stoull(id);
  }

  std::unique_ptr<ChildProgram> m_target;
};

TEST_F(X11QuickSearch, TheHotKeyCapturesTheWordAndThePasteBackPutsTheTranslationIn) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("x11-capture");
  qs_test::HttpResponder server;
  server.Reply("/asp/OfficeInt.asp", qs_test::ReplyXml("1", "S", {{"Haus", "n", {"house", "home"}}}));
  StoreQuickSearchCredentials("anna", "pw");
  const auto clipboardOwner = FillClipboard();
  ASSERT_TRUE(clipboardOwner);
  const WindowId target = StartTarget("  Haus ");
  ASSERT_NE(target, 0u);

  CX11Desktop desktop;
  CX11HotKeys hotKeys;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  qs_test::RecordingView view;
  view.m_windowId = 0;
  CQuickSearchModel model(view, desktop, clipboard, hotKeys, loop);
  model.SetBackend(std::make_unique<CIntranetBackend>(model, server.BaseUrl()));
  model.OnInitDialog();
  ASSERT_TRUE(view.m_messages.empty()) << view.m_messages[0].first;
  EXPECT_EQ(desktop.GetForegroundWindow(), target);

  ChildProgram press("/usr/bin/xdotool", {"key", "ctrl+shift+d"});
  ASSERT_TRUE(PumpUntil([&] { return !model.GetHitItems().empty() && !model.IsBusy(); }, 30000));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].params.at("SEARCHWORD"), "Haus");
  EXPECT_EQ(model.GetSourceWindow(), target);
  EXPECT_EQ(model.GetLeadingSpace(), "  ");
  EXPECT_EQ(model.GetTrailingSpace(), " ");
  EXPECT_TRUE(view.m_messages.empty());
  // The user's clipboard is back (served by this program now).
  clipboardOwner->Kill();
  ExpectUserClipboard();

  model.SetTranslationSelection(1);
  model.OnReplace();
  EXPECT_TRUE(view.m_messages.empty()) << view.m_messages[0].first;
  EXPECT_EQ(m_target->WaitLine("TEXT:"), std::optional<std::string>("TEXT:  home "));
  ExpectUserClipboard();
}

TEST_F(X11QuickSearch, ATerminalGetsShiftWithItsCopyKey) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("x11-terminal");
  ToolValue("Settings\\", "TerminalWindowClasses").SetString("qs-terminal");
  const WindowId target = StartTarget("Haus", "qs-terminal");
  ASSERT_NE(target, 0u);
  CX11Desktop desktop;
  EXPECT_NE(desktop.GetWindowClass(target), std::vector<std::string>{});
  CX11HotKeys hotKeys;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  qs_test::RecordingView view;
  CQuickSearchModel model(view, desktop, clipboard, hotKeys, loop);
  model.OnInitDialog();
  // The field answers Ctrl+C only; a terminal's Ctrl+Shift+C copies nothing here.
  model.OnHotKey(model.GetHotKeyDeEn());
  ASSERT_EQ(view.m_messages.size(), 1u);
  EXPECT_EQ(view.m_messages[0].first.rfind("Cannot get selected text!", 0), 0u);
}

TEST_F(X11QuickSearch, AHotKeyAnotherClientHoldsIsError11000AndLocksDoNotMatter) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("x11-taken");
  CX11HotKeys first;
  int pressed = 0;
  first.SetHandler([&](int) { ++pressed; });
  CHotKeyError error;
  ASSERT_TRUE(first.RegisterHotKey(7, MOD_CONTROL | MOD_SHIFT, 0x44, error)) << error.m_strDetail;

  // The tool's own registration fails and says so.
  CX11Desktop desktop;
  CX11HotKeys second;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  qs_test::RecordingView view;
  CQuickSearchModel model(view, desktop, clipboard, second, loop);
  model.OnInitDialog();
  ASSERT_EQ(view.m_messages.size(), 1u);
  EXPECT_EQ(view.m_messages[0].first,
            "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Shift] + D is already in "
            "use by another program.");
  // The display's own words are kept for the trace.
  EXPECT_FALSE(second.RegisterHotKey(9, MOD_CONTROL | MOD_SHIFT, 0x44, error));
  EXPECT_EQ(error.m_kind, CHotKeyError::Kind::Taken);
  EXPECT_EQ(error.m_strDetail, "BadAccess (attempt to access private resource denied) (0xa)");

  // The holder gets its key with and without Caps Lock and Num Lock on.
  ASSERT_TRUE(RunPumping("/usr/bin/xdotool", {"key", "ctrl+shift+d"}));
  ASSERT_TRUE(PumpUntil([&] { return pressed == 1; }, 30000));
  ASSERT_TRUE(RunPumping("/usr/bin/xdotool", {"key", "Caps_Lock", "Num_Lock"}));
  ASSERT_TRUE(RunPumping("/usr/bin/xdotool", {"key", "ctrl+shift+d"}));
  ASSERT_TRUE(PumpUntil([&] { return pressed == 2; }, 30000));
  RunPumping("/usr/bin/xdotool", {"key", "Caps_Lock", "Num_Lock"});
  // Released, the combination is free for the tool.
  EXPECT_TRUE(first.UnregisterHotKey(7));
  EXPECT_TRUE(second.RegisterHotKey(8, MOD_CONTROL | MOD_SHIFT, 0x44, error)) << error.m_strDetail;
}

// A combination applied in the settings that another client holds: the
// message names it, and the direction keeps its hot key from before, held
// by the tool again and stored.
TEST_F(X11QuickSearch, ASettingsHotKeyAnotherClientHoldsLeavesTheOneFromBefore) {
  RUN_UNDER_XVFB();
  qs_test::PrivateHome home("x11-settings-taken");
  CX11HotKeys holder;
  CHotKeyError error;
  ASSERT_TRUE(holder.RegisterHotKey(7, MOD_CONTROL | MOD_ALT, 'K', error)) << error.m_strDetail;

  CX11Desktop desktop;
  CX11HotKeys hotKeys;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  qs_test::RecordingView view;
  CQuickSearchModel model(view, desktop, clipboard, hotKeys, loop);
  model.OnInitDialog();
  ASSERT_TRUE(view.m_messages.empty()) << view.m_messages[0].first;
  qs_test::ApplySettingsHotKey(model, {1, 1, 0, 'K'});
  ASSERT_EQ(view.m_messages.size(), 1u);
  EXPECT_EQ(view.m_messages[0].first,
            "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Alt] + K is already in "
            "use by another program.");
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), DefaultHotKey(HotKeyDirection::DeEn));
  // Ctrl+Shift+D is the tool's again, and Ctrl+Shift+E stayed its.
  CX11HotKeys other;
  EXPECT_FALSE(other.RegisterHotKey(8, MOD_CONTROL | MOD_SHIFT, 0x44, error));
  EXPECT_EQ(error.m_kind, CHotKeyError::Kind::Taken);
  EXPECT_FALSE(other.RegisterHotKey(9, MOD_CONTROL | MOD_SHIFT, 0x45, error));
}

TEST_F(X11QuickSearch, TheClipboardSaverPutsEveryFormatBack) {
  RUN_UNDER_XVFB();
  const auto owner = FillClipboard();
  ASSERT_TRUE(owner);
  CQtClipboard clipboard;
  CClipboardSaver saver(clipboard);
  saver.Save();
  EXPECT_GE(saver.GetSaved().size(), 3u);
  EXPECT_GE(saver.FindSavedFormat("APPLICATION/X-KELMORAD-TEST", true), 0);
  saver.Clear();
  owner->Kill();
  EXPECT_EQ(ReadClipboard("TARGETS"), std::nullopt);
  saver.Restore();
  ExpectUserClipboard();
  EXPECT_EQ(saver.GetText(), "user text");
  EXPECT_EQ(ReadClipboard("TARGETS"), std::nullopt);
}

TEST_F(X11QuickSearch, TheDesktopKnowsItsWindowsAndKeys) {
  RUN_UNDER_XVFB();
  const WindowId target = StartTarget("Haus", "qs-class");
  ASSERT_NE(target, 0u);
  CX11Desktop desktop;
  ASSERT_TRUE(desktop.IsOpen());
  EXPECT_TRUE(desktop.HasXTest());
  EXPECT_EQ(desktop.GetForegroundWindow(), target);
  EXPECT_TRUE(desktop.IsWindow(target));
  EXPECT_FALSE(desktop.IsOwnWindow(target));
  const std::vector<std::string> names = desktop.GetWindowClass(target);
  EXPECT_NE(std::find(names.begin(), names.end(), "qs-class"), names.end());

  QWidget own;
  own.resize(100, 50);
  own.show();
  // Shown on the display (so its properties are there too).
  ASSERT_TRUE(PumpUntil([&] { return own.windowHandle() != nullptr && own.windowHandle()->isExposed(); }, 30000));
  EXPECT_TRUE(desktop.IsOwnWindow(own.winId()));
  EXPECT_TRUE(desktop.ActivateWindow(own.winId()));
  EXPECT_EQ(desktop.GetForegroundWindow(), own.winId());
  EXPECT_TRUE(desktop.ActivateWindow(target));
  EXPECT_EQ(desktop.GetForegroundWindow(), target);
  EXPECT_FALSE(desktop.IsWindow(0x7FFFFFF));

  const std::uint8_t shift[] = {VK_SHIFT};
  EXPECT_FALSE(desktop.IsAnyKeyDown(shift));
  ASSERT_TRUE(desktop.SendKey(VK_SHIFT, true));
  EXPECT_TRUE(desktop.IsAnyKeyDown(shift));
  EXPECT_TRUE(desktop.GetKeyboardState()[VK_SHIFT]);
  ASSERT_TRUE(desktop.SendKey(VK_SHIFT, false));
  EXPECT_FALSE(desktop.IsAnyKeyDown(WatchedKeys()));
  EXPECT_FALSE(desktop.OpenUrl("file:///etc/passwd"));
}

}  // namespace
