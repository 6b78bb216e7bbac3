// The web server helper on the web server stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "setup/client/uninstall/MetabaseHelper.h"
#include "setup/client/uninstall/tests/uninstall_support.h"
#include "setup/common/WebServerStandIn.h"

using ::testing::ElementsAre;

namespace uninstall_test {
namespace {

class MetabaseHelperTest : public MachineTest {};

TEST_F(MetabaseHelperTest, CreateExistsDeleteGone) {
  CWebServerStandIn web;
  ASSERT_FALSE(web.ListSites().empty());  // the default site 1
  CMetabaseHelper helper;
  helper.SetSite(1);
  helper.SetAccess(513);
  EXPECT_FALSE(helper.VirtualDirExists("Kelmorad2012"));
  // Deleting a directory that does not exist gives false. CUninstaller::DeleteVirtualDirectory
  // therefore asks VirtualDirExists first, or a directory already gone would count as an error.
  EXPECT_FALSE(helper.DeleteVirtualDir("Kelmorad2012"));
  ASSERT_TRUE(helper.CreateVirtualDir("/opt/Kelmorad2012/Intranet/Web", "Kelmorad2012"));
  EXPECT_TRUE(helper.VirtualDirExists("Kelmorad2012"));
  // The stand-in sees what the helper made.
  const auto directory = web.GetVirtualDirectory(1, "Kelmorad2012");
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->m_path, "/opt/Kelmorad2012/Intranet/Web");
  std::string text;
  // Reads the access flags back through the full metabase path, to show that the number given to
  // SetAccess was stored with the directory.
  ASSERT_TRUE(helper.GetStringData("/LM/W3SVC/1/ROOT/Kelmorad2012", CMetabaseHelper::MD_ACCESS_PERM, text));
  EXPECT_EQ(text, "513");
  EXPECT_TRUE(helper.DeleteVirtualDir("Kelmorad2012"));
  EXPECT_FALSE(helper.VirtualDirExists("Kelmorad2012"));
  EXPECT_FALSE(web.GetVirtualDirectory(1, "Kelmorad2012").has_value());
}

TEST_F(MetabaseHelperTest, RefusedNamesAndSites) {
  CWebServerStandIn().ListSites();
  CMetabaseHelper helper;
  helper.SetSite(1);
  // A null name, a null path and an empty name must all come back as false, without a crash.
  EXPECT_FALSE(helper.DeleteVirtualDir(nullptr));
  EXPECT_FALSE(helper.CreateVirtualDir(nullptr, "x"));
  EXPECT_FALSE(helper.CreateVirtualDir("/opt/x", ""));
  // "/LM/W3SVC/1/ROOT/" is 17 characters: 242 more make 259, 243 are too many.
  EXPECT_TRUE(helper.CreateVirtualDir("/opt/x", std::string(242, 'n').c_str()));
  // The longest accepted name must also be found again, which shows that it was not cut when
  // stored.
  EXPECT_TRUE(helper.VirtualDirExists(std::string(242, 'n')));
  EXPECT_FALSE(helper.CreateVirtualDir("/opt/x", std::string(243, 'n').c_str()));
  // Site 7 was never set up, so a name that is fine on site 1 is refused here.
  helper.SetSite(7);
  EXPECT_FALSE(helper.CreateVirtualDir("/opt/x", "Kelmorad2012"));
}

TEST_F(MetabaseHelperTest, SitesSkipTwoAndNamesThatAreNoNumbers) {
  CWebServerStandIn().ListSites();
  CMetabaseHelper helper;
  // Long enough to show that EnumSites returns a description whole; it is compared in full below.
  const std::string longName(3000, 'L');
  // A number beyond the int range is no site number either (cut to 32 bits
  // it would give 5).
  for (const auto& [site, name] : std::vector<std::pair<std::string, std::string>>{
           {"2", "Zwei"}, {"5", longName}, {"AppPools", ""}, {"4294967301", "Cut"}}) {
    ASSERT_TRUE(helper.CreateVirtualDir("/x", "probe"));  // any write works on the store
    // Written straight into the registry behind the store, since the helper's own calls would not
    // make such odd site keys.
    WriteText(platform::HKEY_LOCAL_MACHINE, CMetabaseHelper::StoreKey("/LM/W3SVC/" + site), "ServerComment", name);
  }
  std::vector<std::string> descriptions;
  std::vector<int> numbers;
  ASSERT_TRUE(helper.EnumSites(descriptions, numbers));
  // Site 2 is left out although its key and description are well formed.
  EXPECT_THAT(numbers, ElementsAre(1, 5));
  EXPECT_THAT(descriptions, ElementsAre("Default Web Site", longName));
  std::string text;
  // Replaces the long description of site 5 and reads it back byte for byte, umlaut included.
  ASSERT_TRUE(helper.SetData("/LM/W3SVC/5", "/", CMetabaseHelper::MD_SERVER_COMMENT, 0, 0,
                             CMetabaseHelper::STRING_METADATA, "F\xFCnf"));
  ASSERT_TRUE(helper.GetStringData("/LM/W3SVC/5", CMetabaseHelper::MD_SERVER_COMMENT, text));
  EXPECT_EQ(text, "F\xFCnf");
  EXPECT_FALSE(helper.SetData("/LM/W3SVC/5", "/", 9999, 0, 0, 3, "x"));
}

}  // namespace
}  // namespace uninstall_test
