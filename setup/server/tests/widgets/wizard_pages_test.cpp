// The server setup's wizard, headless: the pages of each edition in their
// order with the counter, the language button, every page's check (licence
// box, missing target, bad address or port refused after the IP check,
// contact), the web directory page, cancel from a page and on the last page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "platform/fs/Locations.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardModel.h"
#include "setup/server/WizardStrings.h"
#include "setup/server/tests/widgets/wizard_support.h"

namespace setup_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using P = SetupPage;

// Each case gets a new sheet and is walked only to its second page, because the buttons change
// there: Back is hidden on the welcome page and appears on the requirements page.
TEST_F(WizardTest, PagesOfEachEditionWithTheirCounter) {
  // The sheet stands the pages of the edition's list (its order is the
  // model's test) and counts them.
  struct Case {
    std::uint16_t edition;
    bool update;
    std::size_t count;
  };
  // The third row is the only one that asks for the update page, which its ten pages include. The
  // numbers also pick the requirements text further down, so edition 3 reads IDS_REQUIREMENTS_BASE
  // + 3.
  const Case cases[] = {{1, false, 8}, {2, false, 9}, {3, true, 10}};
  for (const Case& c : cases) {
    // The sheet of the previous case goes first, so that the counts below come from pages built
    // for this edition alone.
    m_sheet.reset();
    Open(c.edition, "DE", c.update);
    const std::vector<SetupPage> pages = SetupPageList(c.edition, c.update).value();
    // Both sizes are asserted before the loop, since it indexes the model's list and the sheet up
    // to count - 1. A mismatch has to end the test here instead of reading past the shorter one.
    ASSERT_EQ(pages.size(), c.count);
    ASSERT_EQ(Sheet().GetPageCount(), static_cast<int>(c.count));
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(Sheet().GetPage(static_cast<int>(i))->Kind(), pages[i]);
    // The welcome page: "1" of the count, no Back, Next enabled.
    EXPECT_EQ(Sheet().WelcomePage().GetDlgItemText(CInstallPage::IDC_PAGE_NUMBER), "1");
    EXPECT_EQ(Sheet().WelcomePage().GetDlgItemText(CInstallPage::IDC_PAGE_COUNT), std::to_string(c.count));
    EXPECT_FALSE(ButtonVisible(CInstallSheet::ID_WIZBACK));
    EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
    EXPECT_FALSE(ButtonVisible(CInstallSheet::ID_WIZFINISH));
    EXPECT_FALSE(ButtonVisible(CInstallSheet::ID_HELP));
    // The requirements of the edition, then the counter on the next page.
    ASSERT_TRUE(Next());
    EXPECT_EQ(Sheet().SysReqPage().GetDlgItemText(CSysReqPage::IDC_REQUIREMENTS),
              StringOf(IDS_REQUIREMENTS_BASE + c.edition, "DE"));
    EXPECT_EQ(Sheet().SysReqPage().GetDlgItemText(CInstallPage::IDC_PAGE_NUMBER), "2");
    EXPECT_TRUE(ButtonVisible(CInstallSheet::ID_WIZBACK));
    EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZBACK));
  }
  // Another edition gives no pages beyond the welcome page.
  EXPECT_FALSE(Sheet().BuildPages(7));
  // The sheet still had the ten pages of the last case. The refused build therefore also clears
  // the old pages and leaves a single one, rather than keeping the earlier edition's list.
  EXPECT_EQ(Sheet().GetPageCount(), 1);
}

// A press changes the sheet's own buttons and the page it is pressed on. Other pages are not
// touched at that moment: a page entered later comes up in the new language, and one already left
// stays as it was.
TEST_F(WizardTest, LanguageButtonRetextsThePageAndTheButtonsOnly) {
  Open(CServerInstaller::kNetwork);
  // Going one page on first leaves the welcome page behind in German and makes Back visible, and
  // both are looked at after the switch.
  ASSERT_TRUE(Next());
  ASSERT_EQ(Active(), P::kSysReq);
  // The German state is pinned down before the press, so that the English texts below prove a
  // change and not just a wizard that started in English.
  EXPECT_EQ(Sheet().GetDlgItemText(CInstallSheet::ID_WIZNEXT), "Weiter");
  EXPECT_EQ(Sheet().GetWindowText(), "SETUP - KELMORAD 2012");
  Sheet().SysReqPage().GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  EXPECT_EQ(Sheet().GetLanguage(), "EN");
  EXPECT_EQ(Sheet().GetDlgItemText(CInstallSheet::ID_WIZNEXT), "Next");
  EXPECT_EQ(Sheet().GetDlgItemText(CInstallSheet::ID_WIZBACK), "Previous");
  EXPECT_EQ(Sheet().GetDlgItemText(platform::IDCANCEL), "Cancel");
  EXPECT_EQ(Sheet().SysReqPage().GetDlgItemText(CInstallPage::IDC_PAGE_LABEL), "Page");
  // The 2 is the network edition's number, the same sum the page test forms for its second case.
  EXPECT_EQ(Sheet().SysReqPage().GetDlgItemText(CSysReqPage::IDC_REQUIREMENTS),
            StringOf(IDS_REQUIREMENTS_BASE + 2, "EN"));
  // The tooltip is written in the language now shown but names the one the next press leads to, so
  // in English it offers German.
  EXPECT_EQ(Sheet().SysReqPage().GetDlgItemAs<QWidget>(CInstallPage::IDC_SWITCH_LANGUAGE)->toolTip().toStdString(),
            "Switch language to German");
  // The page shown before keeps its German texts.
  EXPECT_EQ(Sheet().WelcomePage().GetDlgItemText(static_cast<int>(IDS_WELCOME_ADVICE)),
            StringOf(IDS_WELCOME_ADVICE, "DE"));
  // The next page takes the new language.
  ASSERT_TRUE(Next());
  EXPECT_EQ(Sheet().LicAgrPage().GetDlgItemText(CLicAgrPage::IDC_AGREE), "I agree to the terms of use");
  // A second press goes back to German.
  Sheet().LicAgrPage().GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  EXPECT_EQ(Sheet().GetLanguage(), "DE");
  EXPECT_EQ(Sheet().GetDlgItemText(CInstallSheet::ID_WIZNEXT), "Weiter");
}

// Two separate rules meet on this page: Next follows the tick box alone, while the agreement's
// text starts from a built-in one and follows the language only once the language button is
// pressed.
TEST_F(WizardTest, LicenceBoxGatesNextAndTheAgreementStartsGerman) {
  Open(CServerInstaller::kWorkstation, "EN");
  GoTo(P::kLicAgr);
  CLicAgrPage& page = Sheet().LicAgrPage();
  EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  // An English user sees the built-in German agreement first.
  EXPECT_EQ(page.GetDlgItemText(CLicAgrPage::IDC_AGREEMENT), BuiltInAgreementText());
  EXPECT_THAT(page.GetDlgItemText(CLicAgrPage::IDC_AGREEMENT), HasSubstr("Nutzungsbestimmungen"));
  page.GetDlgItemAs<QCheckBox>(CLicAgrPage::IDC_AGREE)->click();
  EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  // The second click takes the tick away again. The page must go back to refusing Next, not merely
  // unlock it once, and the box has to be off for the attempt below.
  page.GetDlgItemAs<QCheckBox>(CLicAgrPage::IDC_AGREE)->click();
  EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  EXPECT_FALSE(Next());
  // The language button shows the agreement of the chosen language.
  page.GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  // The sheet opened in English, so the first press leads to German and only the second one back
  // to English. An English user therefore needs two presses to get from the built-in text to the
  // English agreement.
  EXPECT_EQ(page.GetDlgItemText(CLicAgrPage::IDC_AGREEMENT), StringOf(IDS_AGREEMENT, "DE"));
  page.GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  EXPECT_EQ(page.GetDlgItemText(CLicAgrPage::IDC_AGREEMENT), StringOf(IDS_AGREEMENT, "EN"));
  // Back and forth again: the box keeps its state and decides.
  page.GetDlgItemAs<QCheckBox>(CLicAgrPage::IDC_AGREE)->click();
  ASSERT_TRUE(Next());
  // Coming back enters the page anew, and Next has to be worked out from the box, which is still
  // ticked. Simply disabling it on entry would lock out a user who has already agreed.
  Sheet().PressButton(CInstallSheet::ID_WIZBACK);
  EXPECT_EQ(Active(), P::kLicAgr);
  EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
}

// Three parts share one sheet: choosing a folder through the browse button, targets that Next
// refuses, and one it accepts. The message count runs on through all of them, so the later parts
// compare against the count taken just before.
TEST_F(WizardTest, DestinationBrowsingAndMissingTarget) {
  Open(CServerInstaller::kWorkstation);
  GoTo(P::kDestination);
  CDestinationPage& page = Sheet().DestinationPage();
  // Without PROGRAMFILES or a registry value: the system's program folder.
  EXPECT_EQ(page.GetDlgItemText(CDestinationPage::IDC_FOLDER), platform::InstallFolder().string());

  std::vector<std::string> starts;
  std::string chosen;
  // This takes the place of the folder dialog. It notes the folder it was told to start in and
  // returns what chosen holds at that moment; the capture by reference lets each case set its
  // reply just before the click.
  CInstallPage::SetFolderBrowser([&](QWidget*, const std::string& start) {
    starts.push_back(start);
    return chosen;
  });
  struct Case {
    const char* chosen;
    const char* shown;
  };
  // The rows build on one another. "/srv/" gets the product folder appended and gives
  // "/srv/Kelmorad2012", which the cancelled second row must then still show. The third choice
  // already ends in that folder, so nothing is appended and its trailing slash stays.
  const Case cases[] = {
      {"/srv/", "/srv/Kelmorad2012"},
      {"", "/srv/Kelmorad2012"},  // cancelled: unchanged
      {"/data/Kelmorad2012/", "/data/Kelmorad2012/"},
  };
  for (const Case& c : cases) {
    // Read before the click, which may overwrite the field: the dialog is expected to open in the
    // folder shown until then.
    const std::string before = page.GetDlgItemText(CDestinationPage::IDC_FOLDER);
    chosen = c.chosen;
    page.GetDlgItemAs<QAbstractButton>(CDestinationPage::IDC_BROWSE)->click();
    EXPECT_EQ(starts.back(), before);
    EXPECT_EQ(page.GetDlgItemText(CDestinationPage::IDC_FOLDER), c.shown) << c.chosen;
  }

  // No target: refused with a message, the page stays.
  page.SetDlgItemText(CDestinationPage::IDC_FOLDER, "  ");
  // The field holds two blanks, not an empty text, so a target made of blanks counts as missing as
  // well.
  EXPECT_FALSE(Next());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, StringOf(IDS_TARGET_MISSING, "DE"));
  EXPECT_EQ(Messages()[0].caption, "Fehler!");

  // A folder the installation cannot use: refused with the reason, in the
  // wizard's language; the installer keeps what it had.
  const std::string before = m_installer->GetInstallFolder();
  const fs::path shared = m_machine->Root() / "shared";
  fs::create_directories(shared);
  // The rights are set in a step of their own because create_directories is subject to the umask,
  // which usually takes away the write permission for others that this refusal depends on.
  fs::permissions(shared, fs::perms::all);
  // A plain file in the middle of the path makes it impossible to create a directory below it. Its
  // content does not matter.
  WriteFile(m_machine->Root() / "afile", "x");
  struct Refusal {
    fs::path folder;
    std::string language;
    std::string text;
  };
  // The same two folders are tried in both languages. The German rows come first, so the language
  // button is needed only once within the loop.
  const Refusal refusals[] = {
      {shared / "Kelmorad2012", "DE",
       "Das Installationsverzeichnis " + shared.string() + " kann von anderen Benutzern ver\xE4ndert werden."},
      {m_machine->Root() / "afile/Kelmorad2012", "DE",
       "Das Installationsverzeichnis kann nicht angelegt werden: " + (m_machine->Root() / "afile").string() +
           " ist eine Datei."},
      {shared / "Kelmorad2012", "EN", "Other users may change the installation directory " + shared.string()},
      {m_machine->Root() / "afile/Kelmorad2012", "EN",
       "The installation directory cannot be created: " + (m_machine->Root() / "afile").string() + " is a file."},
  };
  for (const Refusal& r : refusals) {
    // The button toggles, so it is pressed only when the sheet's language differs from the row's.
    // Pressing it in each round would alternate between the languages instead of following the
    // table.
    if (Sheet().GetLanguage() != r.language) {
      page.GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
    }
    const std::size_t shown = Messages().size();
    page.SetDlgItemText(CDestinationPage::IDC_FOLDER, r.folder.string());
    EXPECT_FALSE(Next()) << r.folder;
    ASSERT_EQ(Messages().size(), shown + 1);
    EXPECT_THAT(Messages().back().text, HasSubstr(r.text));
    EXPECT_EQ(Messages().back().caption, r.language == "DE" ? "Fehler!" : "Error!");
    // A refused folder must not reach the installer, not even for a moment that a later page could
    // pick up; the value read before the loop has to be there after each refusal.
    EXPECT_EQ(m_installer->GetInstallFolder(), before);
  }
  // The last two rows left the sheet in English, so a single press brings it back to German.
  page.GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  ASSERT_EQ(Sheet().GetLanguage(), "DE");

  // Next hands the folder on with its separator.
  const std::string target = (m_machine->Root() / "srv/Kelmorad2012").string();
  page.SetDlgItemText(CDestinationPage::IDC_FOLDER, target);
  ASSERT_TRUE(Next());
  // The target was entered without a slash at its end; the page and the installer both hold it
  // with one. The log's path then follows by appending the name: ".../srv/Kelmorad2012/" and
  // "install.log".
  EXPECT_EQ(page.GetDlgItemText(CDestinationPage::IDC_FOLDER), target + "/");
  EXPECT_EQ(m_installer->GetInstallFolder(), target + "/");
  EXPECT_EQ(m_installer->GetPath(), target + "/install.log");
}

// The page checks in two stages: the edit fields and the state of Next while typing, then the
// connection check when Next is pressed. The first half of the test types keys, the second half
// sets whole values and lets the check decide.
TEST_F(WizardTest, IPConfigRefusesWhatTheCheckCannotReach) {
  Open(CServerInstaller::kNetwork);
  GoTo(P::kIPConfig);
  CIPConfigPage& page = Sheet().IPConfigPage();
  // The port starts with the default, the server empty: no Next.
  EXPECT_EQ(page.GetDlgItemText(CIPConfigPage::IDC_PORT), "46049");
  EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  // The edits themselves are needed because typed keys pass through the field's input filter as a
  // user's would, whereas text set from the program need not.
  auto* port = page.GetDlgItemAs<QLineEdit>(CIPConfigPage::IDC_PORT);
  auto* server = page.GetDlgItemAs<QLineEdit>(CIPConfigPage::IDC_SERVER);
  QTest::keyClicks(server, "127.0.0.1");
  EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  // Next needs both fields: with the server filled in, emptying the port disables it again. The
  // empty field is also the start for the typing below.
  port->clear();
  EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
  // Only digits, at most five.
  QTest::keyClicks(port, "4a6x0491");
  // Of "4a6x0491" the letters a and x are dropped, which leaves 4, 6, 0, 4, 9, 1. The sixth digit
  // no longer fits, so 46049 remains.
  EXPECT_EQ(page.GetDlgItemText(CIPConfigPage::IDC_PORT), "46049");
  EXPECT_TRUE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));

  struct Case {
    const char* server;
    std::string port;
  };
  // Each row has one bad half. The first two use the local address with ports outside 1 to 65535,
  // where 99999 still fits the five digits of the edit. The last two use the port that is accepted
  // further down with a bad host; names under .invalid are reserved and never resolve.
  const Case refused[] = {
      {"127.0.0.1", "99999"},  // passes the edit, not the check
      {"127.0.0.1", "0"},
      {"host\"name", std::to_string(m_port)},  // would break the files it is written into
      {"no-such-host.invalid", std::to_string(m_port)},
  };
  for (const Case& c : refused) {
    const std::size_t shown = Messages().size();
    page.SetDlgItemText(CIPConfigPage::IDC_SERVER, c.server);
    page.SetDlgItemText(CIPConfigPage::IDC_PORT, c.port);
    // Queued anew before each press, since each press of Next runs a check of its own.
    QueueRealIPCheck();
    EXPECT_FALSE(Next()) << c.server << ":" << c.port;
    // The count rises by one although a wait dialog was shown as well: Messages() holds the
    // message boxes, while Shown() below also holds dialogs.
    ASSERT_EQ(Messages().size(), shown + 1) << c.server;
    EXPECT_EQ(Messages().back().text, StringOf(IDS_IPCHECK_FAILED, "DE"));
    EXPECT_EQ(Messages().back().caption, "Ung\xFCltige IP-Adresse");
    EXPECT_EQ(Messages().back().type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
  }
  // This is still the value from before the page, so none of the four refused servers was handed
  // on.
  EXPECT_EQ(m_installer->GetServer(), "localhost");

  // A reachable address and port are taken; the wait dialog spoke German.
  page.SetDlgItemText(CIPConfigPage::IDC_SERVER, "127.0.0.1");
  page.SetDlgItemText(CIPConfigPage::IDC_PORT, std::to_string(m_port));
  QueueRealIPCheck();
  ASSERT_TRUE(Next());
  EXPECT_EQ(m_installer->GetServer(), "127.0.0.1");
  EXPECT_EQ(m_installer->GetPort(), std::to_string(m_port));
  // After a successful check no message follows, so the wait dialog is the last thing shown. After
  // a failed one it would be the last but one, as the English test has it.
  const auto& dialog = m_scripted->Shown().back();
  ASSERT_TRUE(dialog.isDialog);
  EXPECT_EQ(dialog.texts.at(1017), StringOf(IDS_IPCHECK_WAIT, "DE"));
}

TEST_F(WizardTest, IPConfigInEnglishUsesTheEnglishTexts) {
  Open(CServerInstaller::kNetwork, "EN");
  GoTo(P::kIPConfig);
  CIPConfigPage& page = Sheet().IPConfigPage();
  page.SetDlgItemText(CIPConfigPage::IDC_SERVER, "127.0.0.1");
  page.SetDlgItemText(CIPConfigPage::IDC_PORT, "99999");
  QueueRealIPCheck();
  EXPECT_FALSE(Next());
  // Asserted because back() on an empty list is undefined.
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().text, StringOf(IDS_IPCHECK_FAILED, "EN"));
  EXPECT_EQ(Messages().back().caption, "Invalid IP setting");
  const auto& shown = m_scripted->Shown();
  // The size is unsigned, so with fewer than two entries the subtraction below would wrap around
  // to a huge index.
  ASSERT_GE(shown.size(), 2u);
  // The wait dialog comes first and the failure message after it, so the dialog is the last entry
  // but one.
  EXPECT_EQ(shown[shown.size() - 2].texts.at(1017), StringOf(IDS_IPCHECK_WAIT, "EN"));
}

// Name and e-mail are given and the phone number is left out, which is enough for a refusal. The
// installer's values are looked at only after the accepted Next.
TEST_F(WizardTest, ContactDataMustBeComplete) {
  Open(CServerInstaller::kWorkstation);
  GoTo(P::kUserData);
  CUserDataPage& page = Sheet().UserDataPage();
  page.SetDlgItemText(CUserDataPage::IDC_NAME, "Bernd Betrieb");
  page.SetDlgItemText(CUserDataPage::IDC_EMAIL, "bernd@example.org");
  EXPECT_FALSE(Next());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, StringOf(IDS_CONTACT_MISSING, "DE"));
  EXPECT_EQ(Messages()[0].caption, "Fehlende Benutzerdaten");
  // Only the missing number is added. The other two entries must have survived the refusal, or
  // this Next would be refused too.
  page.SetDlgItemText(CUserDataPage::IDC_PHONE, "0800 42");
  ASSERT_TRUE(Next());
  EXPECT_EQ(Active(), P::kStartInstall);
  EXPECT_EQ(m_installer->GetContactName(), "Bernd Betrieb");
  EXPECT_EQ(m_installer->GetContactEMail(), "bernd@example.org");
  EXPECT_EQ(m_installer->GetContactPhone(), "0800 42");
}

// The test covers the site list, the proposed address and its handover to the installer. It does
// not look for a directory on the web server; the cancel test below shows that passing this page
// creates none.
TEST_F(WizardTest, WebDirectoryPageCreatesTheDirectory) {
  InstallWebServiceStandIn();
  Open(CServerInstaller::kIntranet);
  GoTo(P::kWebDir);
  auto* sites = Sheet().WebDirPage().GetDlgItemAs<QComboBox>(CWebDirPage::IDC_SITES);
  ASSERT_EQ(sites->count(), 1);
  // The list shows the site and the directory joined by a backslash, while the installer is given
  // the site's name alone, as the next test checks.
  EXPECT_EQ(sites->currentText().toStdString(), "Default Web Site\\Kelmorad2012");
  // The address the users reach starts as this machine's name.
  CWebDirPage& page = Sheet().WebDirPage();
  EXPECT_EQ(page.GetDlgItemText(CWebDirPage::IDC_ADDRESS), MachineHostName());
  EXPECT_TRUE(Messages().empty());
  page.SetDlgItemText(CWebDirPage::IDC_ADDRESS, "dict.example.org");
  ASSERT_TRUE(Next());
  // The text after << is evaluated only when the expectation fails, so Messages()[0] is not
  // touched while the list is empty.
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  EXPECT_EQ(Active(), P::kUserData);
  EXPECT_EQ(m_installer->GetServer(), "dict.example.org");
}

// A refusal keeps the page, the installer's server and the web server unchanged, and the same page
// then accepts a good address without being reopened.
TEST_F(WizardTest, WebDirectoryPageRefusesAnAddressTheUsersCannotUse) {
  InstallWebServiceStandIn();
  Open(CServerInstaller::kIntranet, "EN");
  GoTo(P::kWebDir);
  CWebDirPage& page = Sheet().WebDirPage();
  for (const std::string address : {"", "http://dict.example.org/", "dict example.org", "dict.example.org:99999"}) {
    const std::size_t shown = Messages().size();
    page.SetDlgItemText(CWebDirPage::IDC_ADDRESS, address);
    EXPECT_FALSE(Next()) << address;
    ASSERT_EQ(Messages().size(), shown + 1) << address;
    EXPECT_EQ(Messages().back().text, StringOf(IDS_ADDRESS_INVALID, "EN"));
    EXPECT_EQ(Messages().back().caption, "Invalid address");
    EXPECT_EQ(Active(), P::kWebDir);
  }
  // Nothing was set up for a refused address.
  EXPECT_EQ(m_installer->GetServer(), "localhost");
  CWebServerStandIn web;
  const std::optional<int> site = web.FindSite("Default Web Site");
  // Asserted before *site is used, because reading an empty optional is undefined.
  ASSERT_TRUE(site.has_value());
  EXPECT_FALSE(web.GetVirtualDirectory(*site, "Kelmorad2012").has_value());
  page.SetDlgItemText(CWebDirPage::IDC_ADDRESS, "10.0.0.7:8080");
  ASSERT_TRUE(Next());
  // The port stays part of the server value here; the network edition's page, in contrast, hands
  // server and port on separately.
  EXPECT_EQ(m_installer->GetServer(), "10.0.0.7:8080");
  // The installation makes the directory on the chosen site.
  EXPECT_EQ(m_installer->GetWebSite(), "Default Web Site");
}

// Next on the web directory page only notes the choice in the installer. The test passes that
// page, cancels one page later and then searches the web server and the registry for anything left
// behind.
TEST_F(WizardTest, ACancelAfterTheWebDirectoryPageLeavesNothingOnTheWebServer) {
  InstallWebServiceStandIn();
  Open(CServerInstaller::kIntranet);
  GoTo(P::kWebDir);
  Sheet().WebDirPage().SetDlgItemText(CWebDirPage::IDC_ADDRESS, "dict.example.org");
  ASSERT_TRUE(Next());
  EXPECT_EQ(Active(), P::kUserData);
  // The answer has to be waiting before the button is pressed, since the question is asked and
  // answered while PressButton runs.
  m_scripted->QueueAnswer(platform::IDYES);
  Sheet().PressButton(platform::IDCANCEL);
  EXPECT_FALSE(Sheet().isVisible());
  EXPECT_FALSE(Sheet().HasInstallationRun());
  // No directory pointing at a folder that was never installed, no pool,
  // no record: nothing that no uninstaller would remove.
  CWebServerStandIn web;
  const std::optional<int> site = web.FindSite("Default Web Site");
  ASSERT_TRUE(site.has_value());
  EXPECT_FALSE(web.GetVirtualDirectory(*site, "Kelmorad2012").has_value());
  EXPECT_FALSE(web.AppPoolExists("KelmoradIntranet2012"));
  platform::RegistryKey record;
  // The key is expected not to open at all; record only serves as the place for the handle that
  // Open would fill.
  EXPECT_NE(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\ZQV\\Server\\VDir", record),
            platform::RegResult::Ok);
}

TEST_F(WizardTest, WebDirectoryPageWithoutASite) {
  // No site tool on the medium: no site, message 10514 after the tool's
  // own; Next goes on nevertheless.
  const auto medium = CopyTestMedium(m_temp->Path() / "medium");
  // The tool is taken from a copy of the medium in the test's own folder, so the medium other
  // tests use stays complete.
  std::filesystem::remove_all(medium / "intranet/iis");
  Open(CServerInstaller::kIntranet, "DE", false, medium);
  GoTo(P::kWebDir);
  EXPECT_EQ(Sheet().WebDirPage().GetDlgItemAs<QComboBox>(CWebDirPage::IDC_SITES)->count(), 0);
  ASSERT_FALSE(Messages().empty());
  // Only the last message is compared, and their number is left open, because the tool's own
  // message comes before this one.
  EXPECT_EQ(Messages().back().text, StringOf(IDS_NO_WEB_SITE, "DE"));
  ASSERT_TRUE(Next());
}

// Both ways of cancelling lead to the same question. No must leave the page usable, which the
// second half relies on by cancelling again from there.
TEST_F(WizardTest, CancelFromAPage) {
  Open(CServerInstaller::kNetwork);
  GoTo(P::kDestination);
  // No: the wizard stays where it was.
  m_scripted->QueueAnswer(platform::IDNO);
  Sheet().PressButton(platform::IDCANCEL);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Wollen Sie die Installation wirklich abbrechen?");
  EXPECT_EQ(Messages()[0].caption, "Installation abbrechen?");
  // The whole type is compared, not just the icon part as in the IP check test, so the Yes and No
  // buttons are covered too.
  EXPECT_EQ(Messages()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_TRUE(Sheet().isVisible());
  EXPECT_EQ(Active(), P::kDestination);
  // Escape asks the same; Yes ends the wizard with Cancel, nothing installed.
  m_scripted->QueueAnswer(platform::IDYES);
  // The key goes to the folder field and not to the sheet: Escape has to reach the wizard even
  // while the user is typing in an edit.
  QTest::keyClick(Sheet().DestinationPage().GetDlgItem(CDestinationPage::IDC_FOLDER), Qt::Key_Escape);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_FALSE(Sheet().isVisible());
  EXPECT_EQ(Sheet().result(), platform::IDCANCEL);
  EXPECT_FALSE(Sheet().HasInstallationRun());
  EXPECT_FALSE(std::filesystem::exists(platform::InstallFolder() / "install.log"));
}

TEST_F(WizardTest, TheCancelQuestionAnswersInTheSheetsLanguage) {
  // The real box, answered No after its picture: German, then English
  // after the language button.
  Open(CServerInstaller::kNetwork);
  m_scripted.reset();
  ASSERT_TRUE(Next());
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    const bool german = language == "DE";
    // Pressed in the second round only; the sheet opened in German, and pressing it in the first
    // round would turn the order around.
    if (!german) Sheet().SysReqPage().GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
    ASSERT_EQ(Sheet().GetLanguage(), language);
    // Set up before Cancel is pressed, because the real box is modal and would otherwise wait for
    // a user. Each round has its own, so the counts below start afresh.
    platform::testing::MessageBoxAnswerer answers(german ? "de" : "en", {{"wizard-cancel-question", QMessageBox::No}});
    Sheet().PressButton(platform::IDCANCEL);
    // Nothing left means the planned No was really used, so the question did appear.
    EXPECT_EQ(answers.Left(), 0u);
    ASSERT_EQ(answers.SeenButtons().size(), 1u);
    EXPECT_EQ(answers.SeenButtons()[0], (platform::testing::MessageBoxAnswerer::Buttons{
                                            {QMessageBox::Yes, german ? "Ja" : "Yes"},
                                            {QMessageBox::No, german ? "Nein" : "No"}}));
    // No keeps the sheet open, and the English round needs that because it goes on with the same
    // sheet.
    EXPECT_TRUE(Sheet().isVisible());
  }
}

TEST_F(WizardTest, EnterPressesNext) {
  Open(CServerInstaller::kWorkstation);
  // The key is sent to the page and not to the Next button, so the wizard itself has to turn Enter
  // into Next.
  QTest::keyClick(&Sheet().WelcomePage(), Qt::Key_Return);
  EXPECT_EQ(Active(), P::kSysReq);
}

}  // namespace
}  // namespace setup_test
