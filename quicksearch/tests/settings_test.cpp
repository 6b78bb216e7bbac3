// The tool's settings: hot keys as stored and shown, the trace switch, the
// hot-key dialog's capture and the settings dialog's decisions.
#include <gtest/gtest.h>

#include "foundation/RegValue.h"
#include "quicksearch/HotKeyModel.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchSettingsModel.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

// The texts come in the order Ctrl, Shift, Alt, whatever the order of the parameters, and in the
// words of the language: 1, 1, 1 in English gives "[Ctrl] + [Shift] + [Alt]".
TEST(FormatHotKey, NamesModifiersInOrderAndKeysAsTheyAre) {
  struct Case {
    std::uint32_t alt, ctrl, shift;
    std::uint8_t key;
    const char* language;
    const char* modifiers;
    const char* keyText;
  };
  // Two rows are edge cases. "IT" is a language without modifier texts, so Ctrl is set and the
  // text is still empty, while the key is named all the same. Key 0 has no name, and the key text
  // then keeps what the caller had in it.
  const Case cases[] = {
      {0, 1, 1, 0x44, "DE", "[Strg] + [Umschalt]", "D"},
      {1, 1, 1, 0x45, "EN", "[Ctrl] + [Shift] + [Alt]", "E"},
      {1, 0, 0, 0x74, "FR", "[Alt]", "F5"},
      {0, 1, 0, 0x7B, "DE", "[Strg]", "F12"},
      {0, 1, 0, 0x4B, "IT", "", "K"},
      {0, 0, 1, 0, "EN", "[Shift]", "unchanged"},
  };
  for (const Case& c : cases) {
    // Both start with a text of their own, to tell an output that was written from one left alone:
    // the modifiers are always replaced, the key only when there is one.
    std::string modifiers = "old", key = "unchanged";
    FormatHotKey(c.alt, c.ctrl, c.shift, c.key, c.language, modifiers, key);
    EXPECT_EQ(modifiers, c.modifiers) << c.language << int(c.key);
    EXPECT_EQ(key, c.keyText) << c.language << int(c.key);
  }
}

TEST(HotKeySettings, AStoredKeyOfZeroGivesTheDefaultWhateverTheModifiers) {
  qs_test::PrivateHome home("hotkeys");
  // Nothing is stored yet, so these are the built-in defaults: Ctrl+Shift+D and Ctrl+Shift+E.
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), (CHotKeyCombination{0, 1, 1, 0x44}));
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe), (CHotKeyCombination{0, 1, 1, 0x45}));
  // Alt is stored here with key 0. The reading gives the default as a whole, Ctrl+Shift+D, and not
  // the stored Alt joined to the default key.
  WriteHotKeySetting(HotKeyDirection::DeEn, {1, 0, 0, 0});
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), (CHotKeyCombination{0, 1, 1, 0x44}));
  WriteHotKeySetting(HotKeyDirection::EnDe, {1, 1, 0, 0x74});
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe), (CHotKeyCombination{1, 1, 0, 0x74}));
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe).Modifiers(), MOD_ALT | MOD_CONTROL);
  // Stored as 4-byte binary values, the key in the low byte.
  EXPECT_EQ(ToolValue("Settings\\", "ende_key").ReadDWord(99), 0x74u);
  // Only the low byte counts as the key: 0x1245 reads as 0x45, and the 0x12 above it is dropped.
  ToolValue("Settings\\", "ende_key").WriteBinaryDWord(0x1245);
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe).m_nKey, 0x45);
}

TEST(TraceSettings, TheFirstStartWritesTheSwitchOffAndTheDefaultFile) {
  qs_test::PrivateHome home("trace");
  const CTraceSettings first = InitTraceSettings();
  EXPECT_FALSE(first.m_bEnabled);
  // The default 7 would come back if the value were missing, so 0 shows that the start really
  // wrote the switch.
  EXPECT_EQ(ToolValue("Settings\\", "UseErrorLog").ReadDWord(7), 0u);
  EXPECT_EQ(ToolValue("Settings\\", "ErrorLogFile").ReadString(""), "C:\\Kelmorad2012QuickSearch.log");
  std::uint32_t on = 1;
  ToolValue("Settings\\", "UseErrorLog").SetFlag(on);
  // An empty path counts like a missing one: the second start takes the default file again but
  // leaves the switch on, as the user set it.
  ToolValue("Settings\\", "ErrorLogFile").SetString("");
  const CTraceSettings second = InitTraceSettings();
  EXPECT_TRUE(second.m_bEnabled);
  EXPECT_EQ(second.m_strPath, "C:\\Kelmorad2012QuickSearch.log");
}

// The hot-key dialog fed with key states, tick by tick.
class HotKeyModelTest : public ::testing::Test {
 protected:
  // The state has one flag for each virtual key code, and the braces set them all to false, so
  // only the keys named are down.
  static CKeyboardState Keys(std::initializer_list<int> held) {
    CKeyboardState keys{};
    for (int vk : held) keys[static_cast<std::size_t>(vk)] = true;
    return keys;
  }
  // Each call to Tick stands for one look at the keyboard, so time passes here only by the number
  // of ticks and no test has to wait. 50 ticks lie within the two seconds of the rule, 101 and 120
  // lie beyond them.
  void Ticks(CHotKeyModel& capture, std::initializer_list<int> held, int count = 1) {
    for (int i = 0; i < count; ++i) capture.Tick(Keys(held));
  }
  qs_test::PrivateHome m_home{"capture"};
};

TEST_F(HotKeyModelTest, TakesOverTheCombinationHeldDown) {
  CHotKeyModel capture({0, 1, 1, 0x44}, "DE");
  EXPECT_EQ(capture.GetModifierText(), "[Strg] + [Umschalt]");
  EXPECT_EQ(capture.GetKeyText(), "D");
  // Other modifiers than those shown start a new combination at once, and the old key D goes with
  // the old ones.
  Ticks(capture, {VK_CONTROL, VK_MENU});
  EXPECT_EQ(capture.GetModifierText(), "[Strg] + [Alt]");
  EXPECT_EQ(capture.GetKeyText(), "");
  Ticks(capture, {VK_CONTROL, VK_MENU, 'K'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{1, 1, 0, 'K'}));
  EXPECT_EQ(capture.GetKeyText(), "K");
  // Released: the combination stays. Then Shift alone (after 2 s) starts a new one.
  Ticks(capture, {}, 120);
  EXPECT_EQ(capture.GetKeyText(), "K");
  Ticks(capture, {VK_SHIFT});
  EXPECT_EQ(capture.GetModifierText(), "[Umschalt]");
  EXPECT_EQ(capture.GetKeyText(), "");
  Ticks(capture, {VK_SHIFT, 'M'});
  // Ctrl and Alt of the earlier combination are gone: after the pause the new one begins from
  // Shift alone.
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 0, 1, 'M'}));
}

TEST_F(HotKeyModelTest, WithinTwoSecondsTheSameModifiersChangeOnlyTheKey) {
  CHotKeyModel capture({0, 0, 0, 0}, "EN");
  // A key pressed together with the first modifier is taken at the next tick only.
  Ticks(capture, {VK_CONTROL, 'A'});
  EXPECT_EQ(capture.GetCombination().m_nKey, 0);
  // A is let go for one tick while Ctrl stays down. Ctrl is then known from an earlier tick, and A
  // counts when it comes down again.
  Ticks(capture, {VK_CONTROL});
  Ticks(capture, {VK_CONTROL, 'A'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 1, 0, 'A'}));
  Ticks(capture, {}, 50);
  // Here Ctrl and B come down in the same tick and B is taken at once, unlike A at the start: the
  // combination already has Ctrl, and 50 ticks are less than the two seconds.
  Ticks(capture, {VK_CONTROL, 'B'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 1, 0, 'B'}));
  // A letter alone replaces only the key; a digit or an arrow is not taken.
  Ticks(capture, {'Q'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 1, 0, 'Q'}));
  Ticks(capture, {'7'});
  Ticks(capture, {0x25});
  // The key is still Q, so a key that isn't taken changes nothing and doesn't clear the
  // combination either.
  EXPECT_EQ(capture.GetCombination().m_nKey, 'Q');
  // F5 with Ctrl after a pause.
  Ticks(capture, {}, 101);
  // The pause is over, so Ctrl must be seen alone first, as at the start; F5 then counts at the
  // next tick.
  Ticks(capture, {VK_CONTROL});
  Ticks(capture, {VK_CONTROL, 0x74});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 1, 0, 0x74}));
  EXPECT_EQ(capture.GetKeyText(), "F5");
  EXPECT_EQ(capture.GetModifierText(), "[Ctrl]");
}

TEST_F(HotKeyModelTest, AKeyWithoutModifierIsIgnoredAndLettersGoBeforeFunctionKeys) {
  CHotKeyModel capture({0, 0, 0, 0}, "EN");
  // With no combination there is nothing whose key Z could replace, so it has no effect. The
  // letter Q in the test before was taken because Ctrl was already part of the combination.
  Ticks(capture, {'Z'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{}));
  Ticks(capture, {VK_SHIFT});
  // Three keys are down beside Shift: F1, Z and C. The letters go before F1, and of the two
  // letters the one with the lower code wins, whatever the order in which they are named here.
  Ticks(capture, {VK_SHIFT, 0x70, 'Z', 'C'});
  EXPECT_EQ(capture.GetCombination(), (CHotKeyCombination{0, 0, 1, 'C'}));
  // A combination without key follows the modifiers and vanishes with them.
  CHotKeyModel bare({0, 0, 0, 0}, "DE");
  Ticks(bare, {VK_CONTROL, VK_MENU});
  EXPECT_EQ(bare.GetModifierText(), "[Strg] + [Alt]");
  // One tick without keys is enough to empty the text, while a combination with a key outlasts its
  // release.
  Ticks(bare, {});
  EXPECT_EQ(bare.GetModifierText(), "");
}

TEST(SettingsModel, ShowsAndStoresLanguageAndHotKeys) {
  qs_test::PrivateHome home("settings");
  CQuickSearchSettingsModel model;
  model.SetLanguage("DE");
  model.LoadHotKeys();
  // The texts are made from the language and hot keys the model holds at the call, so they must be
  // fetched again after each change of language.
  CQuickSearchSettingsModel::CTexts texts = model.ApplyLanguageTexts();
  EXPECT_EQ(texts.m_strDeEnModifiers, "[Strg] + [Umschalt]");
  EXPECT_EQ(texts.m_strDeEnKey, "D");
  EXPECT_EQ(texts.m_strEnDeKey, "E");
  // The literal is split because b and e are hex digits: in one piece the escape would run on past
  // DC and swallow them. The texts hold one byte for each letter, so 0xDC is the capital U with
  // umlaut.
  EXPECT_EQ(texts.m_strDeEnLabel, "\xDC" "bersetzung Deutsch -> Englisch");
  EXPECT_EQ(texts.m_strEnDeLabel, "\xDC" "bersetzung Englisch -> Deutsch");
  EXPECT_EQ(texts.m_arrLanguages, (std::vector<std::string>{"Deutsch", "Englisch", "Franz\xF6sisch"}));
  EXPECT_EQ(texts.m_nLanguageSelection, 0);
  EXPECT_EQ(texts.m_strTitle, "KELMORAD Schnellsuche - Systemeinstellungen");

  // The entry is the position in the list of languages above: 0 German, 1 English, 2 French.
  model.SelectLanguageEntry(1);
  texts = model.ApplyLanguageTexts();
  EXPECT_EQ(texts.m_strDeEnModifiers, "[Ctrl] + [Shift]");
  EXPECT_EQ(texts.m_strButtonLanguage, "EN");

  // French is stored as the tool's language at once, also when the dialog is then cancelled.
  model.SelectLanguageEntry(2);
  EXPECT_EQ(ToolValue("Settings\\", "language").ReadString(""), "FR");
  // The product's own language is a separate value, and choosing an entry doesn't touch it; it is
  // written only by SaveSettings below.
  EXPECT_EQ(ProductValue("Settings\\", "language").ReadString("none"), "none");
  texts = model.ApplyLanguageTexts();
  EXPECT_EQ(texts.m_strDeEnLabel, "Traduire Allemand -> Anglais");
  EXPECT_EQ(texts.m_strTitle, "KELMORAD Quick Search - Param\xE8tres syst\xE8me");
  EXPECT_EQ(texts.m_strLanguageLabel, "Langue utilisateur actuelle");

  model.SetEnDeHotKey({1, 1, 0, 'K'});
  // Saving with -1 keeps the language chosen before, French, and now stores it for the product as
  // well.
  model.SaveSettings(-1);
  EXPECT_EQ(ProductValue("Settings\\", "language").ReadString(""), "FR");
  EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe), (CHotKeyCombination{1, 1, 0, 'K'}));
  // Both hot keys are saved, also the one that was only loaded: its default 0x44 now stands in the
  // settings.
  EXPECT_EQ(ToolValue("Settings\\", "deen_key").ReadDWord(0), 0x44u);
  EXPECT_EQ(model.SetSourceLanguage("GER"), "DE");
  // The name is still French after the source language was set to German, so the source language
  // doesn't change the language of the texts. An unknown code gives an empty name.
  EXPECT_EQ(model.LanguageName("ENG"), "Anglais");
  EXPECT_EQ(model.LanguageName("XX"), "");
}

}  // namespace
