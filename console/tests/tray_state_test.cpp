// What a tray window decides: minimising hides it behind the icon where a
// tray host is, and minimises it normally where none is; every way back shows
// the window, also when the icon was re-added behind its back or cannot be
// removed.
#include <gtest/gtest.h>

#include "foundation/desktop/TrayState.h"
#include "console/tests/fake_tray.h"

namespace {

using Action = CTrayState::WindowAction;
using console_test::FakeTray;

TEST(TrayState, MinimiseHidesBehindTheIconOnlyWhereATrayHostIs) {
  struct Case {
    bool host;
    bool toTray;
    Action expected;
    bool iconShown;
  };
  const Case cases[] = {
      {true, true, Action::Hide, true},
      {false, true, Action::MinimizeNormally, false},  // nobody could click an icon
      {true, false, Action::MinimizeNormally, false},
      {false, false, Action::MinimizeNormally, false},
  };
  for (const Case& c : cases) {
    FakeTray tray(c.host);
    CTrayState state(tray);
    state.SetMinimizeToTray(c.toTray);
    EXPECT_EQ(state.OnMinimize(), c.expected) << c.host << c.toTray;
    EXPECT_EQ(state.IsIconShown(), c.iconShown) << c.host << c.toTray;
    EXPECT_EQ(tray.shown, c.iconShown);
  }
}

TEST(TrayState, ASecondMinimiseWhileTheIconIsShownDoesNothing) {
  FakeTray tray;
  CTrayState state(tray);
  ASSERT_EQ(state.OnMinimize(), Action::Hide);
  EXPECT_EQ(state.OnMinimize(), Action::Nothing);
  EXPECT_EQ(tray.calls, std::vector<std::string>({"add"}));
}

TEST(TrayState, EveryWayBackShowsTheWindow) {
  // Behind the icon: the icon goes, the window shows.
  FakeTray tray;
  CTrayState state(tray);
  state.OnMinimize();
  EXPECT_EQ(state.OnRestore(), Action::Show);
  EXPECT_FALSE(tray.shown);
  EXPECT_FALSE(state.IsIconShown());

  // The icon cannot be removed: the window shows all the same.
  state.OnMinimize();
  tray.refuseDelete = true;
  EXPECT_EQ(state.OnRestore(), Action::Show);

  // The switch off and no icon: still shown (a window hidden by
  // MinimizeToTray would otherwise stay lost).
  FakeTray plain;
  CTrayState off(plain);
  off.SetMinimizeToTray(false);
  EXPECT_EQ(off.OnMinimizeToTray(), Action::Hide);
  EXPECT_EQ(off.OnRestore(), Action::Show);
  EXPECT_FALSE(plain.shown);
}

TEST(TrayState, AnAddThatFailsBecauseTheIconIsThereKeepsTheFlagHonest) {
  // The tray shows an icon this state did not add (a second window's record
  // of it, a re-add behind its back): the flag follows the tray, so a later
  // restore removes it.
  FakeTray tray;
  tray.shown = true;
  CTrayState state(tray);
  EXPECT_FALSE(state.AddTrayIcon());
  EXPECT_EQ(state.LastError(), "icon already shown");
  EXPECT_TRUE(state.IsIconShown());
  EXPECT_EQ(state.OnRestore(), Action::Show);
  EXPECT_FALSE(tray.shown);
}

TEST(TrayState, ThePeriodicCheckBringsTheIconBackForAWindowOutOfSight) {
  // A tray host that came up after the console minimised itself normally.
  FakeTray tray(false);
  CTrayState state(tray);
  ASSERT_EQ(state.OnMinimize(), Action::MinimizeNormally);
  EXPECT_EQ(state.OnPeriodicCheck(false, true), Action::Nothing);
  tray.hostAvailable = true;
  EXPECT_EQ(state.OnPeriodicCheck(false, true), Action::Hide);
  EXPECT_TRUE(state.IsIconShown());
  // Hidden with its icon: nothing to do; a window on screen is left alone.
  EXPECT_EQ(state.OnPeriodicCheck(true, false), Action::Nothing);
  FakeTray other;
  CTrayState shown(other);
  EXPECT_EQ(shown.OnPeriodicCheck(false, false), Action::Nothing);
  EXPECT_TRUE(other.calls.empty());
}

TEST(TrayState, TheTipHoldsAtMostSixtyThreeCharacters) {
  FakeTray tray;
  CTrayState state(tray);
  const std::string tip64(64, 'x');
  state.SetTip(tip64);
  EXPECT_EQ(state.GetTip(), std::string(63, 'x'));
  state.SetTip("KELMORAD 2012 Netzwerkversion Administration");
  ASSERT_TRUE(state.AddTrayIcon());
  EXPECT_EQ(tray.tip, "KELMORAD 2012 Netzwerkversion Administration");
  // A new tip reaches the icon already shown.
  state.SetTip("KELMORAD 2012 Intranet Administration");
  EXPECT_EQ(tray.tip, "KELMORAD 2012 Intranet Administration");
}

}  // namespace
