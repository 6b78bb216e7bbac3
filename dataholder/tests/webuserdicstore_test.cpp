// The per-account user dictionaries of one loaded dictionary
// (CWebUserDicStore): which account ids name a folder, where each account's
// file lies, and that accounts never share a store.
#include <gtest/gtest.h>

#include <string>

#include "dataholder/WebUserDicStore.h"
#include "testing/ServerSupport.h"

namespace fs = std::filesystem;

namespace {

// The account text goes in as given, without escaping, so a test can pass character references
// such as "&#46;" and leave the decoding to the store.
std::string UserDocument(const std::string& account) {
  return "<xml><user><accountid>" + account + "</accountid><userid>1</userid></user></xml>";
}

class WebUserDicStoreTest : public ::testing::Test {
 protected:
  // The languages and the dictionary name given here come back in the tests as the folder
  // "GER_ENG/Std" below each account. A failed ASSERT in SetUp keeps the test body from running on
  // a store that was not set up.
  void SetUp() override {
    const std::string root = m_folder.Path().string() + "/prog/";
    ASSERT_TRUE(m_store.Init("<xml><userdic>  <sourcelanguage>GER</sourcelanguage>  <targetlanguage>ENG</targetlanguage>"
                             "  <dictionary>Std</dictionary>  <rootpath>" + root + "</rootpath></userdic></xml>"));
  }
  fs::path Users() const { return m_folder.Path() / "prog" / "Users"; }

  // Members are destroyed in reverse order, so the folder must be declared before the store: the
  // store then goes first, while its files still have their folder.
  server_test::TempFolder m_folder{"webuserdic"};
  CWebUserDicStore m_store;
};

TEST(WebUserDicAccountTest, OnlyPlainFileNamesAreAccountIds) {
  struct Case {
    std::string account;
    bool safe;
  };
  // The length limit is tested from both sides: 255 bytes pass and 256 fail. It applies to the
  // name as stored, where each \xE4 takes two bytes, so 128 characters are already too long. Dots
  // inside a name are allowed, a leading one is not. The id with a NUL needs its explicit length
  // of 5, otherwise the string would end at "an" and pass.
  const Case cases[] = {
      {"anna", true},
      {"Anna Maria", true},
      {"anna.b", true},
      {"anna..b", true},
      {"M\xFCller", true},
      {"anna@example.org", true},
      {std::string(255, 'a'), true},
      {"", false},
      {".", false},
      {"..", false},
      {".hidden", false},
      {"../anna", false},
      {"..\\anna", false},
      {"a/b", false},
      {"a\\b", false},
      {"C:anna", false},
      {"anna\n", false},
      {"an\rna", false},
      {std::string("an\0na", 5), false},
      {"\x7F", false},
      {std::string(256, 'a'), false},
      {std::string(128, '\xE4'), false},  // 256 bytes as a file name
  };
  for (const Case& c : cases) EXPECT_EQ(CWebUserDicStore::IsSafeAccountId(c.account), c.safe) << c.account;
}

TEST_F(WebUserDicStoreTest, AccountFolderMadeAtFirstRequestAndTheFileAtFirstChange) {
  CUserDicBase* anna = m_store.GetUserStore(UserDocument("anna"));
  ASSERT_NE(anna, nullptr);
  EXPECT_TRUE(fs::is_directory(Users() / "anna" / "GER_ENG" / "Std"));
  EXPECT_FALSE(fs::exists(Users() / "anna" / "GER_ENG" / "Std" / "userdic.txt"));
  EXPECT_EQ(m_store.GetUserStore(UserDocument("anna")), anna);  // the same store each time

  ASSERT_TRUE(anna->Lock(1000));
  // The two literals join into one 16-character id, "2401011200000001".
  anna->AddEntry("240101120000" "0001", 1, "Zwerg", "m", "dwarf", "n");
  EXPECT_TRUE(anna->Save());
  anna->Unlock();
  EXPECT_TRUE(fs::exists(Users() / "anna" / "GER_ENG" / "Std" / "userdic.txt"));
  EXPECT_EQ(m_store.UserFilePath("anna"), Users() / "anna" / "GER_ENG" / "Std" / "userdic.txt");
}

TEST_F(WebUserDicStoreTest, AccountsKeepSeparateStores) {
  CUserDicBase* anna = m_store.GetUserStore(UserDocument("anna"));
  CUserDicBase* bert = m_store.GetUserStore("<xml><user><accountid>bert</accountid><userid>1</userid></user></xml>");
  CUserDicBase* upper = m_store.GetUserStore(UserDocument("Anna"));
  ASSERT_NE(anna, nullptr);
  ASSERT_NE(bert, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(anna, bert);
  EXPECT_NE(anna, upper);  // ids compare exactly, folders too
  // Only this store is changed, so a count other than 0 in the others below would mean that
  // accounts share entries.
  ASSERT_TRUE(anna->Lock(1000));
  anna->AddEntry("2401011200000001", 1, "Zwerg", "m", "dwarf", "n");
  EXPECT_TRUE(anna->Save());
  anna->Unlock();
  EXPECT_EQ(bert->GetCount(), 0);
  EXPECT_EQ(upper->GetCount(), 0);
  EXPECT_TRUE(fs::is_directory(Users() / "Anna"));
  EXPECT_EQ(m_store.UserStoreCount(), 3u);
}

TEST_F(WebUserDicStoreTest, NoStoreWithoutAUserOrForAPathInTheId) {
  EXPECT_EQ(m_store.GetUserStore(""), nullptr);
  EXPECT_EQ(m_store.GetUserStore("<xml></xml>"), nullptr);
  EXPECT_EQ(m_store.GetUserStore(UserDocument("..\\evil")), nullptr);
  EXPECT_EQ(m_store.GetUserStore(UserDocument("../evil")), nullptr);
  EXPECT_EQ(m_store.GetUserStore(UserDocument("..")), nullptr);
  EXPECT_EQ(m_store.GetUserStore(UserDocument("")), nullptr);
  // Entities are decoded before the check.
  EXPECT_EQ(m_store.GetUserStore(UserDocument("&#46;&#46;/evil")), nullptr);
  // "&#92;" is a backslash, so this id is "..\evil" once decoded.
  EXPECT_EQ(m_store.GetUserStore(UserDocument("..&#92;evil")), nullptr);
  // Joined to the Users folder unchecked, "../evil" would end up in "prog"; the folder above is
  // looked at too. That Users itself is absent shows that an id is refused before any folder is
  // made for it.
  EXPECT_FALSE(fs::exists(m_folder.Path() / "prog" / "evil"));
  EXPECT_FALSE(fs::exists(m_folder.Path() / "evil"));
  EXPECT_FALSE(fs::exists(Users()));
  EXPECT_EQ(m_store.UserStoreCount(), 0u);
}

TEST_F(WebUserDicStoreTest, AnUnreadableFileGivesNoStore) {
  const fs::path file = m_store.UserFilePath("carl");
  fs::create_directories(file);  // a folder where the file should be
  EXPECT_EQ(m_store.GetUserStore(UserDocument("carl")), nullptr);
  // A store whose file could not be loaded is not kept, so the failed account does not count.
  EXPECT_EQ(m_store.UserStoreCount(), 0u);
}

}  // namespace
