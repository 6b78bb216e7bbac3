// The wizard's decisions without widgets: page lists of the editions, the
// language switch, the install folder's default and what browsing and Next
// make of it, the IP page's Next, the contact, the cancel question, the end
// of the installation and the finished page.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fs/Locations.h"
#include "setup/common/tests/setup_support.h"
#include "setup/server/WizardModel.h"

namespace {

using P = SetupPage;

// Editions differ in one page after the destination: 2 adds the IP page, 3 the web directory, 1
// neither. An update puts its own page between licence and destination and leaves the rest in
// order.
TEST(WizardModel, PageListOfEachEdition) {
  struct Case {
    std::uint16_t edition;
    bool update;
    std::vector<SetupPage> pages;
  };
  const Case cases[] = {
      {1,
       false,
       {P::kWelcome, P::kSysReq, P::kLicAgr, P::kDestination, P::kUserData, P::kStartInstall, P::kProgress,
        P::kFinished}},
      {2,
       false,
       {P::kWelcome, P::kSysReq, P::kLicAgr, P::kDestination, P::kIPConfig, P::kUserData, P::kStartInstall,
        P::kProgress, P::kFinished}},
      {3,
       false,
       {P::kWelcome, P::kSysReq, P::kLicAgr, P::kDestination, P::kWebDir, P::kUserData, P::kStartInstall, P::kProgress,
        P::kFinished}},
      {2,
       true,
       {P::kWelcome, P::kSysReq, P::kLicAgr, P::kUpdate, P::kDestination, P::kIPConfig, P::kUserData, P::kStartInstall,
        P::kProgress, P::kFinished}},
      {1,
       true,
       {P::kWelcome, P::kSysReq, P::kLicAgr, P::kUpdate, P::kDestination, P::kUserData, P::kStartInstall, P::kProgress,
        P::kFinished}},
  };
  for (const Case& c : cases) {
    const auto pages = SetupPageList(c.edition, c.update);
    ASSERT_TRUE(pages.has_value()) << c.edition;
    EXPECT_EQ(*pages, c.pages) << "edition " << c.edition << " update " << c.update;
  }
  // Numbers just outside 1 to 3 give no list at all, rather than an empty one.
  EXPECT_FALSE(SetupPageList(0, false).has_value());
  EXPECT_FALSE(SetupPageList(4, true).has_value());
}

TEST(WizardModel, LanguageToggle) {
  EXPECT_EQ(ToggledLanguage("DE"), "EN");
  // An empty language counts as German and so switches to English, while an unknown one such as FR
  // goes to DE.
  EXPECT_EQ(ToggledLanguage(""), "EN");
  EXPECT_EQ(ToggledLanguage("EN"), "DE");
  EXPECT_EQ(ToggledLanguage("FR"), "DE");
  EXPECT_EQ(ToggledLanguage(ToggledLanguage("DE")), "DE");
}

TEST(WizardModel, DefaultInstallFolder) {
  setup_test::TempFolder temp("wizard-model-default");
  // The platform root points into a temporary folder, so the fallback below does not depend on the
  // machine.
  setup_test::ScopedEnv root("KELMORAD_PLATFORM_ROOT", temp.Path().string());
  // The first argument wins over the second when it is not empty, and a trailing slash is not
  // doubled. The name is joined with a forward slash even behind a Windows path.
  EXPECT_EQ(DefaultInstallFolder("/srv/programs", std::string("/opt")), "/srv/programs/Kelmorad2012");
  EXPECT_EQ(DefaultInstallFolder("/srv/programs/", std::nullopt), "/srv/programs/Kelmorad2012");
  EXPECT_EQ(DefaultInstallFolder("", std::string("/usr/local")), "/usr/local/Kelmorad2012");
  EXPECT_EQ(DefaultInstallFolder(nullptr, std::string("C:\\Programme")), "C:\\Programme/Kelmorad2012");
  // Neither: the system's program folder below the platform root.
  EXPECT_EQ(DefaultInstallFolder(nullptr, std::nullopt), platform::InstallFolder().string());
  // An empty second value counts like a missing one: the result is opt/Kelmorad2012 below the root
  // set above.
  EXPECT_EQ(DefaultInstallFolder(nullptr, std::string()), (temp.Path() / "opt/Kelmorad2012").string());
}

TEST(WizardModel, BrowsedAndNextFolder) {
  struct Case {
    const char* current;
    const char* chosen;
    const char* browsed;
  };
  // The name is added unless the chosen path contains it, compared with case: /srv/kelmorad2012/
  // still gets Kelmorad2012 behind it.
  const Case cases[] = {
      {"/opt/Kelmorad2012", "", "/opt/Kelmorad2012"},  // cancelled: unchanged
      {"/opt/Kelmorad2012", "/", "/Kelmorad2012"},     // the root gets the name
      {"/opt/Kelmorad2012", "/srv/", "/srv/Kelmorad2012"},
      {"/x", "/srv/Kelmorad2012/", "/srv/Kelmorad2012/"},        // already named: as chosen
      {"/x", "/srv/Kelmorad2012Old/", "/srv/Kelmorad2012Old/"},  // contains the name anywhere
      {"/x", "D:\\Kelmorad2012\\", "D:\\Kelmorad2012\\"},
      {"/x", "/srv/kelmorad2012/", "/srv/kelmorad2012/Kelmorad2012"},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowsedInstallFolder(c.current, c.chosen), c.browsed) << c.chosen;

  // Next wants one separator at the end, and a backslash already there counts. An empty text stays
  // empty, as a slash added to it would turn it into the root folder.
  EXPECT_EQ(InstallFolderForNext("/opt/Kelmorad2012"), "/opt/Kelmorad2012/");
  EXPECT_EQ(InstallFolderForNext("/opt/Kelmorad2012/"), "/opt/Kelmorad2012/");
  EXPECT_EQ(InstallFolderForNext("C:\\Kelmorad2012\\"), "C:\\Kelmorad2012\\");
  EXPECT_EQ(InstallFolderForNext(""), "");
  EXPECT_FALSE(IsInstallFolderGiven(""));
  EXPECT_FALSE(IsInstallFolderGiven("  \t"));
  EXPECT_TRUE(IsInstallFolderGiven("/opt"));
}

TEST(WizardModel, IPConfigNextAndPort) {
  EXPECT_TRUE(IPConfigNextEnabled("server1", "46049"));
  EXPECT_FALSE(IPConfigNextEnabled("", "46049"));
  EXPECT_FALSE(IPConfigNextEnabled("server1", ""));
  EXPECT_FALSE(IPConfigNextEnabled("", ""));
  EXPECT_EQ(PortNumber("46049"), 46049);
  EXPECT_EQ(PortNumber("99999"), 99999);  // passes the edit, fails the check
  EXPECT_EQ(PortNumber(""), 0);
  // Reading stops at the first character that is no digit, and no digits at all give 0.
  EXPECT_EQ(PortNumber("12ab"), 12);
}

TEST(WizardModel, TheUsersAddressIsAHostWithAnOptionalPort) {
  // The long name is 89 characters with a dot put in at index 60, giving labels of 60 and 28. It
  // is the longest one accepted here.
  for (const std::string& address : std::vector<std::string>{
           "dict.example.org", "server1", "192.168.1.10", "dict.example.org:8080", "[fe80::1]", "[2001:db8::5]:443",
        "a-b.example", std::string(89, 'a').replace(60, 1, ".")}) {
    EXPECT_TRUE(IsUsersAddress(address)) << address;
  }
  // The refused lengths sit just past the limits: 90 characters in labels of 60 and 29, and a
  // single label of 64. Ports 0 and 65536 lie on either side of the valid range, and an IPv6
  // address is refused without its brackets.
  for (const std::string& address : std::vector<std::string>{
           "", "localhost/Kelmorad2012", "http://dict.example.org", "dict example", "dict.example.org:0",
        "dict.example.org:65536", "dict.example.org:", "-dict.example", "dict..example", "dict.example.org\n",
        "dict\"x", "fe80::1", "[fe80::g]", std::string(90, 'a').replace(60, 1, "."), std::string(64, 'a')}) {
    EXPECT_FALSE(IsUsersAddress(address)) << address;
  }
}

TEST(WizardModel, TheOfferedAddressIsThisMachinesName) {
  const std::string name = MachineHostName();
  EXPECT_TRUE(IsUsersAddress(name)) << name;
  // The zeroed buffer is passed one byte short, so a name cut off by gethostname still ends in a
  // null.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  // A fully qualified name, else the host's own name.
  EXPECT_TRUE(name.find('.') != std::string::npos || name == host || name == "localhost") << name << " " << host;
}

TEST(WizardModel, ContactNeedsAllThree) {
  EXPECT_TRUE(ContactComplete("Anna", "anna@example.org", "1234"));
  EXPECT_FALSE(ContactComplete("", "anna@example.org", "1234"));
  EXPECT_FALSE(ContactComplete("Anna", "", "1234"));
  EXPECT_FALSE(ContactComplete("Anna", "anna@example.org", ""));
}

TEST(WizardModel, CancelQuestion) {
  struct Case {
    bool lastPage, running, yes;
    CancelOutcome outcome;
  };
  // On the last page the answer does not count and the wizard ends with OK. Elsewhere No keeps it
  // open, and Yes cancels a running installation or, with none running, closes the wizard.
  const Case cases[] = {
      {true, false, false, CancelOutcome::kEndWizardOk},     {true, false, true, CancelOutcome::kEndWizardOk},
      {false, false, true, CancelOutcome::kEndWizardCancel}, {false, true, true, CancelOutcome::kCancelInstallation},
      {false, false, false, CancelOutcome::kStay},           {false, true, false, CancelOutcome::kStay},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideCancel(c.lastPage, c.running, c.yes), c.outcome) << c.lastPage << c.running << c.yes;
  // The last page closes without asking, which fits its answer being ignored above.
  EXPECT_FALSE(CancelNeedsQuestion(true));
  EXPECT_TRUE(CancelNeedsQuestion(false));
}

TEST(WizardModel, EndOfTheInstallation) {
  // The two values are those of the run's end message. 1 and 0 mean success, 0 and 0 a failure
  // that still leads to the finished page, and 0 and 1 end the wizard at once.
  EXPECT_FALSE(DecideProgressEnd(1, 0).endWizard);
  EXPECT_FALSE(DecideProgressEnd(1, 0).failed);
  EXPECT_TRUE(DecideProgressEnd(0, 0).failed);
  EXPECT_FALSE(DecideProgressEnd(0, 0).endWizard);
  EXPECT_TRUE(DecideProgressEnd(0, 1).endWizard);
}

TEST(WizardModel, FinishedPage) {
  struct Case {
    std::uint16_t edition;
    bool failed;
    const char* target;
    bool success, failure, intranet, box, note;
  };
  // A failure outweighs the edition: the intranet text and the start box both go. The client setup
  // note belongs to a successful edition 2.
  const Case cases[] = {
      {1, false, "/opt/Kelmorad2012/Client/Kelmorad", true, false, false, true, false},
      {2, false, "/opt/Kelmorad2012/Client/Kelmorad", true, false, false, true, true},
      {3, false, "http://server1/Kelmorad2012/", false, false, true, true, false},
      {2, true, "", false, true, false, false, false},
      {3, true, "", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    const FinishedView view = DecideFinishedView(c.edition, c.failed, c.target, true);
    EXPECT_EQ(view.successText, c.success) << c.edition << c.failed;
    EXPECT_EQ(view.failureText, c.failure) << c.edition << c.failed;
    EXPECT_EQ(view.intranetText, c.intranet) << c.edition << c.failed;
    EXPECT_EQ(view.startBoxVisible, c.box) << c.edition << c.failed;
    EXPECT_EQ(view.startBoxChecked, c.box) << c.edition << c.failed;
    EXPECT_EQ(view.clientSetupNote, c.note) << c.edition << c.failed;
    // Without a user at the desktop to start it for, nothing is offered.
    const FinishedView alone = DecideFinishedView(c.edition, c.failed, c.target, false);
    EXPECT_FALSE(alone.startBoxVisible);
    EXPECT_FALSE(alone.startBoxChecked);
    // The missing user takes away just the offer to start something, and the texts stay.
    EXPECT_EQ(alone.successText, c.success);
    EXPECT_EQ(alone.intranetText, c.intranet);
  }
}

}  // namespace
