// The workstation edition in this process: the engines and the user
// dictionary run inside the accessor and answer within the request call.
#include <gtest/gtest.h>

#include "accessor/COMConnection.h"
#include "accessor/LocalBackend.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "testing/AccessorSupport.h"
#include "testing/ServerSupport.h"

namespace {

using accessor_test::Environment;

TEST(LocalBackend, LoginSearchAndUserWordsAnswerWithinTheCall) {
  Environment env("local");
  const std::filesystem::path folder = env.Path() / "prog";
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(folder));
  CCOMConnection object(folder);
  ASSERT_EQ(object.AppType(), "EP");
  EXPECT_EQ(object.Login("book"), "");
  EXPECT_EQ(object.LoginFinished(), 1);
  EXPECT_EQ(object.IsConnected(), 1);
  EXPECT_EQ(object.UserDicEnabled(), 1);
  EXPECT_EQ(object.MacrosEnabled(), 1);
  EXPECT_EQ(object.BookEnabled(), 1);

  EXPECT_EQ(object.Search("DE", "Haus", "", "up", "", "", 5), "");
  EXPECT_EQ(object.SearchFinished(), 1);
  EXPECT_NE(object.GetSearchResult("").find("<search>"), std::string::npos);
  const std::string macro = object.GetSearchResult("macro");
  EXPECT_NE(macro.find("<word>Haus n</word>"), std::string::npos) << macro;
  EXPECT_NE(macro.find("<part>house</part>"), std::string::npos) << macro;

  // A word with markup characters reaches the engine unchanged.
  EXPECT_EQ(object.Search("EN", "a<b&c", "", "up", "", "", 5), "");
  EXPECT_EQ(object.SearchFinished(), 1);

  const std::string item = "<language>DE</language><userword type=\"insert\"><status>1</status><word>" +
                           HexEncode("Zwerg") + "</word><cat>" + HexEncode("m") + "</cat><word2>" + HexEncode("dwarf") +
                           "</word2><cat2></cat2></userword>";
  object.UserChanges(item);
  EXPECT_EQ(object.UserChangesFinished(), 1);
  EXPECT_EQ(object.HasErrors(), 0) << object.GetLastError();
  object.UserWords("DE");
  EXPECT_EQ(object.UserWordsFinished(), 1);
  EXPECT_NE(object.GetUserWords().find(HexEncode("dwarf")), std::string::npos);
  // The user's dictionary lives in his data folder, never in the program folder.
  EXPECT_TRUE(std::filesystem::exists(env.DataFolder() / "UserDic" / "Kelmorad2012.udc"));
  EXPECT_FALSE(std::filesystem::exists(folder / "UserDic"));

  // A second object starts nothing new and sees the same store.
  CCOMConnection second(folder);
  EXPECT_EQ(second.Login("WEB"), "");
  second.UserWords("DE");
  EXPECT_NE(second.GetUserWords().find("dwarf"), std::string::npos);
  EXPECT_EQ(object.Logout(), "");
  EXPECT_EQ(object.IsConnected(), 0);
  EXPECT_EQ(object.LoginFinished(), 1);
}

TEST(LocalBackend, SwitchOffAndFailingStarts) {
  Environment env("localfail");
  const std::filesystem::path folder = env.Path() / "prog";
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(folder));
  CRegValue(HKEY_LOCAL_MACHINE, "Settings\\", "enableuserdic").WriteDWord(0);
  {
    CCOMConnection object(folder);
    EXPECT_EQ(object.Login("BOOK"), "");
    EXPECT_EQ(object.UserDicEnabled(), 0);
    object.UserWords("DE");
    EXPECT_EQ(object.UserWordsFinished(), 0);
    ASSERT_EQ(object.HasErrors(), 1);
    EXPECT_NE(object.GetLastError().find("<errorno>-3</errorno>"), std::string::npos);
    // Changes are refused as DictHost refuses them, and the store stays untouched.
    object.RemoveLastError();
    object.UserChanges("<language>DE</language><userword type=\"insert\"><status>1</status><word>" +
                       HexEncode("Zwerg") + "</word><cat></cat><word2>" + HexEncode("dwarf") +
                       "</word2><cat2></cat2></userword>");
    EXPECT_EQ(object.UserChangesFinished(), 1);
    ASSERT_EQ(object.HasErrors(), 1);
    EXPECT_NE(object.GetLastError().find("<errorno>-3</errorno>"), std::string::npos) << object.GetLastError();
    EXPECT_FALSE(std::filesystem::exists(env.DataFolder() / "UserDic" / "Kelmorad2012.udc"));
  }
  // A language whose set is missing: 515 and the engine's own errors; no backend.
  accessor_test::WriteConfig(folder,
                             "<xml><server></server><language id=\"DE\" file=\"Missing\">x</language><language "
                             "id=\"FR\" file=\"Kelmorad2012DE\">y</language><userdic file=\"u.udc\">DEEN</userdic></xml>");
  CCOMConnection object(folder);
  const std::string error = object.Login("BOOK");
  EXPECT_NE(error.find("<errorno>515</errorno>"), std::string::npos) << error;
  EXPECT_NE(error.find("Sprache DE"), std::string::npos);
  EXPECT_EQ(object.IsConnected(), 0);
  EXPECT_EQ(object.LoginFinished(), 0);
  // A store that cannot start: 516.
  // (a folder where its file should be cannot be read, root included)
  std::filesystem::create_directories(env.DataFolder() / "folder.udc");
  accessor_test::WriteConfig(folder, "<xml><server></server><userdic file=\"folder.udc\">DEEN</userdic></xml>");
  const std::string storeError = object.Login("BOOK");
  EXPECT_NE(storeError.find("<errorno>516</errorno>"), std::string::npos) << storeError;
}

}  // namespace
