// The settings dialogs' logic against the registry stand-in in a folder of
// the test: what is stored when, the previewed language, the two switches,
// and the language message after the dialog.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/SettingsModel.h"
#include "client/UserDicTexts.h"
#include "client/tests/userdic_support.h"
#include "foundation/RegValue.h"

namespace {

namespace fs = std::filesystem;
using userdic_test::FakeQuickSearch;
using userdic_test::RecordingPrompts;

// Counts its calls instead of telling anyone about the language, so a test can tell one post from
// none or from two.
class CountingBroadcast : public ILanguageBroadcast {
 public:
  void PostLanguageChanged() override { ++m_posts; }
  int m_posts = 0;
};

// Gives each test an empty registry folder through the environment variable, set before a model is
// built and put back afterwards. A value stored by one test therefore cannot reach the next.
class SettingsDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUserDicTexts();
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ksettings-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // no longer hold it afterwards.
    const char* old = ::getenv("KELMORAD_REGISTRY_DIR");
    if (old != nullptr) m_oldRegistry = old;
    ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    if (m_oldRegistry.empty()) {
      ::unsetenv("KELMORAD_REGISTRY_DIR");
    } else {
      ::setenv("KELMORAD_REGISTRY_DIR", m_oldRegistry.c_str(), 1);
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  static CRegValue Shared(const char* name) {
    return CRegValue(HKEY_CURRENT_USER, kProductRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", name);
  }
  // The default handed to ReadString marks a missing value, so a check for "(none)" means that
  // nothing is stored.
  static std::string StoredLanguage() { return Shared("language").ReadString("(none)"); }

  fs::path m_dir;
  std::string m_oldRegistry;
  RecordingPrompts m_prompts;
  FakeQuickSearch m_quickSearch;
};

TEST_F(SettingsDialogModelTest, LanguageIsStoredOnlyOnCloseUnderTheProductsHome) {
  struct Case {
    const char* name;
    const char* clientLanguage;
    int choice;  // -1: the combo box is left alone
    bool close;
    // Index 0 is German and 1 is English; a client language that is neither, such as FR, starts at
    // 1.
    int comboAtStart;
    const char* stored;
    // Depends on what was stored against the client's language, not on whether the combo box was
    // touched: FR closed untouched stores EN and counts as a change, DE closed untouched does not.
    bool changed;
  };
  const Case cases[] = {
      {"FR shows English and closing stores EN", "FR", -1, true, 1, "EN", true},
      {"DE kept", "DE", -1, true, 0, "DE", false},
      {"DE switched to English", "DE", 1, true, 0, "EN", true},
      {"EN switched to German", "EN", 0, true, 1, "DE", true},
      {"previewed, then cancelled: nothing stored", "DE", 1, false, 0, "(none)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one registry folder. Without this, the EN stored by the first row would still
    // be there when later rows expect "(none)" after their preview.
    Shared("language").DeleteValue();
    CSettingsModel model(CSettingsModel::kNetwork, c.clientLanguage, m_prompts, m_quickSearch);
    model.OnInitDialog();
    EXPECT_EQ(model.GetComboIndex(), c.comboAtStart);
    if (c.choice >= 0) {
      model.OnLanguageSelected(c.choice);
      // The preview shows the chosen language at once, and stores nothing.
      EXPECT_EQ(model.Title(), c.choice == 0 ? "Systemeinstellungen" : "System management");
      EXPECT_EQ(model.ShowsGermanButtons(), c.choice == 0);
      EXPECT_EQ(StoredLanguage(), "(none)");
    }
    const int result = c.close ? model.OnClose() : model.OnCancel();
    EXPECT_EQ(result, c.close ? 1 : 2);
    EXPECT_EQ(StoredLanguage(), c.stored);
    std::string uiLanguage = c.clientLanguage;
    CountingBroadcast broadcast;
    // The language goes in by reference. DE with EN stored comes back as EN with one post; DE with
    // DE stored stays as it was, without a post.
    EXPECT_EQ(ApplySettingsResult(result, model, uiLanguage, broadcast), c.changed);
    EXPECT_EQ(broadcast.m_posts, c.changed ? 1 : 0);
    EXPECT_EQ(uiLanguage, c.changed ? c.stored : c.clientLanguage);
  }
  // Nothing was written under the program's own home.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\",
                      CRegValue::KEY_ALL_ACCESS, "Settings\\", "language")
                .ReadString("(none)"),
            "(none)");
}

TEST_F(SettingsDialogModelTest, ReplacementSwitchAsksBeforeItIsSet) {
  CSettingsModel model(CSettingsModel::kWorkstation, "DE", m_prompts, m_quickSearch);
  model.OnInitDialog();
  EXPECT_FALSE(model.IsReplaceChecked());
  // Declined: the box is cleared and nothing is stored.
  m_prompts.m_answers = {false, true};
  model.OnReplaceClicked(true);
  EXPECT_FALSE(model.IsReplaceChecked());
  EXPECT_EQ(Shared("ReplaceCompTexts").ReadString("(none)"), "(none)");
  // Accepted: 1 as a 4-byte switch.
  model.OnReplaceClicked(true);
  EXPECT_TRUE(model.IsReplaceChecked());
  EXPECT_EQ(ReadReplaceCompTexts(), 1u);
  // Reads the value past ReadReplaceCompTexts, so that its type and bytes are pinned too and not
  // just the number.
  platform::RegistryKey key;
  ASSERT_TRUE(Shared("ReplaceCompTexts").OpenKey(key));
  platform::RegValueData value;
  ASSERT_EQ(key.QueryValue("ReplaceCompTexts", value), platform::RegResult::Ok);
  EXPECT_EQ(value.type, platform::REG_BINARY);
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  EXPECT_EQ(value.data, std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(m_prompts.m_shown, (std::vector<std::string>{"ask: Ersetzung aktivieren?", "ask: Ersetzung aktivieren?"}));
  EXPECT_EQ(m_prompts.m_questions[0].rfind("Wollen Sie wirklich die Ersetzung", 0), 0u);
  // Cleared: 0, and a cancel does not undo it.
  model.OnReplaceClicked(false);
  EXPECT_EQ(model.OnCancel(), 2);
  EXPECT_EQ(ReadReplaceCompTexts(), 0u);
  // The next opening shows what is stored.
  Shared("ReplaceCompTexts").WriteBinaryDWord(1);
  // The value was written past the first model, so a second one shows that OnInitDialog takes the
  // box from the registry.
  CSettingsModel again(CSettingsModel::kWorkstation, "EN", m_prompts, m_quickSearch);
  again.OnInitDialog();
  EXPECT_TRUE(again.IsReplaceChecked());
}

TEST_F(SettingsDialogModelTest, QuickSearchSwitchActsAtOnceWhereItIsAvailable) {
  m_quickSearch.m_running = true;
  CSettingsModel network(CSettingsModel::kNetwork, "DE", m_prompts, m_quickSearch);
  network.SetQuickSearchAvailable(false);
  network.OnInitDialog();
  // Macros off: disabled, but it shows that the program runs.
  EXPECT_FALSE(network.IsQuickSearchEnabled());
  EXPECT_TRUE(network.IsQuickSearchChecked());
  // A click on the disabled box is dropped before it reaches the quick search.
  network.OnQuickSearchClicked(false);
  EXPECT_TRUE(m_quickSearch.m_calls.empty());

  CSettingsModel workstation(CSettingsModel::kWorkstation, "DE", m_prompts, m_quickSearch);
  workstation.SetQuickSearchAvailable(false);  // the workstation dialog always offers it
  workstation.OnInitDialog();
  EXPECT_TRUE(workstation.IsQuickSearchEnabled());
  workstation.OnQuickSearchClicked(false);
  workstation.OnQuickSearchClicked(true);
  EXPECT_EQ(workstation.OnCancel(), 2);
  // Two clicks give two calls in their order; the cancel before this check adds none and takes
  // none back.
  EXPECT_EQ(m_quickSearch.m_calls, (std::vector<std::string>{"stop", "start"}));
  EXPECT_TRUE(m_quickSearch.m_running);
}

TEST_F(SettingsDialogModelTest, TextsFollowThePreviewedLanguage) {
  CSettingsModel model(CSettingsModel::kWorkstation, "DE", m_prompts, m_quickSearch);
  model.OnInitDialog();
  // The names are translated but keep their places, so index 1 means English in either language.
  EXPECT_EQ(model.ComboEntries(), (std::vector<std::string>{"Deutsch", "Englisch"}));
  EXPECT_EQ(model.Banner(), "BGMANAGEMENTDE");
  EXPECT_EQ(model.ControlTexts().size(), 6u);
  model.OnLanguageSelected(1);
  EXPECT_EQ(model.ComboEntries(), (std::vector<std::string>{"German", "English"}));
  EXPECT_EQ(model.Banner(), "BGMANAGEMENTEN");
  const auto texts = model.ControlTexts();
  EXPECT_EQ(texts[1], (std::pair<int, std::string>{1054, "Quich Search"}));
  CSettingsModel network(CSettingsModel::kNetwork, "EN", m_prompts, m_quickSearch);
  // Texts and template number can be asked for without OnInitDialog; the network dialog has three
  // texts against the workstation's six.
  EXPECT_EQ(network.ControlTexts().size(), 3u);
  EXPECT_EQ(network.TemplateId(), 1008);
}

}  // namespace
