// The intranet login's storage: the password protected per user, never in
// the clear in any file; earlier plain values still used.
#include "quicksearch/PasswordStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace fs = std::filesystem;

namespace {

// Masks out the file type, so the result compares directly with modes such as 0600. A path that
// stat cannot reach gives 0, which matches none of the modes expected below.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(PasswordStore, TheStoredFormDecryptsOnlyWithThisUsersKey) {
  qs_test::PrivateHome home("password");
  const fs::path keyFile = CPasswordProtector::DefaultKeyFile();
  // PrivateHome points XDG_DATA_HOME at its data folder, so the home has to be set up before the
  // default path is asked for.
  EXPECT_EQ(keyFile, home.Path() / "data" / "kelmorad" / "private" / "quicksearch.key");
  // \xDF and \xF6 are single ISO-8859-1 bytes, not UTF-8; the load below has to bring back exactly
  // these bytes.
  ASSERT_TRUE(StoreQuickSearchCredentials("anna", "Pa\xDF-w\xF6rt 42"));
  EXPECT_EQ(ModeOf(keyFile), 0600u);
  EXPECT_EQ(ModeOf(keyFile.parent_path()), 0700u);

  const std::string stored = ToolValue("Settings\\", "password").ReadString("");
  EXPECT_EQ(stored.rfind("KQP1:", 0), 0u) << stored;
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(user, "anna");
  EXPECT_EQ(password, "Pa\xDF-w\xF6rt 42");
  // Neither the hives nor the key folder hold the password in the clear.
  const std::string bytes = home.AllFileBytes();
  EXPECT_EQ(bytes.find("Pa\xDF-w\xF6rt"), std::string::npos);
  // The same word with its umlaut in UTF-8 (F6 becomes C3 B6), in case the text was converted on
  // its way to a file.
  EXPECT_EQ(bytes.find("w\xC3\xB6rt"), std::string::npos);

  // Another key (another user, another machine) opens nothing.
  CPasswordProtector other(home.Path() / "other" / "private" / "k.key");
  std::string otherStored;
  ASSERT_TRUE(other.Protect("x", otherStored));
  // Starts non-empty so that the check below shows a failed Unprotect clearing its output.
  std::string plain = "left";
  EXPECT_EQ(CPasswordProtector().Unprotect(otherStored, plain), CPasswordProtector::Result::Failed);
  EXPECT_EQ(plain, "");
  // A damaged stored form neither.
  std::string damaged = stored;
  // Picks a letter that differs from the one there: an 'A' becomes 'B', anything else becomes 'A'.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(CPasswordProtector().Unprotect(damaged, plain), CPasswordProtector::Result::Failed);
  EXPECT_EQ(CPasswordProtector().Unprotect("KQP1:XYZ", plain), CPasswordProtector::Result::Failed);
}

TEST(PasswordStore, APlainValueFromAnEarlierInstallationIsUsedAndProtectedAtTheNextWrite) {
  qs_test::PrivateHome home("legacy");
  ToolValue("Settings\\", "username").SetString("bert");
  // Written past StoreQuickSearchCredentials, so the value lands without the KQP1: prefix.
  ToolValue("Settings\\", "password").SetString("alt-klar");
  std::string user, password;
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(password, "alt-klar");
  ASSERT_TRUE(StoreQuickSearchCredentials(user, password));
  EXPECT_EQ(ToolValue("Settings\\", "password").ReadString("").rfind("KQP1:", 0), 0u);
  EXPECT_EQ(home.AllFileBytes().find("alt-klar"), std::string::npos);
  LoadQuickSearchCredentials(user, password);
  EXPECT_EQ(password, "alt-klar");
}

TEST(PasswordStore, AnEmptyPasswordIsStoredEmpty) {
  qs_test::PrivateHome home("empty");
  ASSERT_TRUE(StoreQuickSearchCredentials("", ""));
  EXPECT_EQ(ToolValue("Settings\\", "password").ReadString("x"), "");
  // Storing an empty password must not create a key as a side effect.
  EXPECT_FALSE(fs::exists(CPasswordProtector::DefaultKeyFile()));
}

TEST(PasswordStore, AKeyFolderOthersCanEnterIsRefusedNotRepaired) {
  qs_test::PrivateHome home("open");
  const fs::path folder = CPasswordProtector::DefaultKeyFile().parent_path();
  fs::create_directories(folder);
  // Replaces the mode whatever the umask left: 0700 plus group read and enter gives 0750, which
  // must still stand at the end.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_FALSE(StoreQuickSearchCredentials("carl", "geheim"));
  EXPECT_EQ(ToolValue("Settings\\", "password").ReadString("x"), "");
  EXPECT_EQ(home.AllFileBytes().find("geheim"), std::string::npos);
  EXPECT_EQ(ModeOf(folder), 0750u);
}

}  // namespace
