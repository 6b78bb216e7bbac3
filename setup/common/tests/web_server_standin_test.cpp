// The web server stand-in that the site tool writes and the uninstaller reads.
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/common/tests/setup_support.h"

using setup_test::IsolatedMachine;
using setup_test::TempFolder;

namespace {

TEST(WebServerStandInTest, SitesPoolsAndVirtualDirectories) {
  TempFolder temp("webserver");
  IsolatedMachine machine(temp.Path());
  CWebServerStandIn server;
  // A fresh web server has its default site.
  const std::vector<CWebSite> sites = server.ListSites();
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].m_number, 1);
  EXPECT_EQ(sites[0].m_name, "Default Web Site");
  EXPECT_EQ(server.FindSite("Default Web Site"), 1);
  EXPECT_FALSE(server.FindSite("Intranet").has_value());

  std::string error;
  EXPECT_FALSE(server.CreateVirtualDirectory(1, "Kelmorad2012", "/opt/Kelmorad2012/Intranet/Web",
                                             "KelmoradIntranet2012", error));
  EXPECT_NE(error.find("application pool"), std::string::npos);
  EXPECT_FALSE(server.SetAppPool32Bit("KelmoradIntranet2012", true));
  ASSERT_TRUE(server.CreateAppPool("KelmoradIntranet2012"));
  EXPECT_TRUE(server.SetAppPool32Bit("KelmoradIntranet2012", true));
  EXPECT_FALSE(server.CreateVirtualDirectory(7, "Kelmorad2012", "/x", "KelmoradIntranet2012", error));
  EXPECT_FALSE(server.CreateVirtualDirectory(1, "a\\b", "/x", "KelmoradIntranet2012", error));
  ASSERT_TRUE(server.CreateVirtualDirectory(1, "Kelmorad2012", "/opt/Kelmorad2012/Intranet/Web", "KelmoradIntranet2012",
                                            error));
  const std::optional<CVirtualDirectory> vdir = server.GetVirtualDirectory(1, "kelmorad2012");
  ASSERT_TRUE(vdir.has_value());
  EXPECT_EQ(vdir->m_path, "/opt/Kelmorad2012/Intranet/Web");
  EXPECT_EQ(vdir->m_appPool, "KelmoradIntranet2012");
  // Listing again does not add a second default site.
  EXPECT_EQ(server.ListSites().size(), 1u);
  EXPECT_TRUE(server.DeleteVirtualDirectory(1, "Kelmorad2012"));
  EXPECT_FALSE(server.GetVirtualDirectory(1, "Kelmorad2012").has_value());
}

// A site key whose number is beyond the int range names no site: it is not
// read as the site its number gives cut to 32 bits.
TEST(WebServerStandInTest, ASiteNumberBeyondTheIntRangeNamesNoSite) {
  TempFolder temp("webserver-range");
  IsolatedMachine machine(temp.Path());
  CWebServerStandIn server;
  ASSERT_EQ(server.ListSites().size(), 1u);  // the default site
  std::string key = CWebServerStandIn::SiteKey(1);
  key.replace(key.size() - 1, 1, "4294967297");
  platform::RegistryKey site;
  ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, key, site), platform::RegResult::Ok);
  ASSERT_EQ(site.SetString("ServerComment", "Cut"), platform::RegResult::Ok);
  const std::vector<CWebSite> sites = server.ListSites();
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0].m_name, "Default Web Site");
  EXPECT_FALSE(server.FindSite("Cut").has_value());
}

}  // namespace
