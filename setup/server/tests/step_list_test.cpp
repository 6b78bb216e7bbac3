// The two plain lists the installation runs on: the step list (which
// entries an installation gets and how a failure travels along the chain)
// and the file table (the loop over its rows, and the rows of each edition).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "setup/server/FileTable.h"
#include "setup/server/InstallFilesStep.h"
#include "setup/server/InstallSequence.h"
#include "setup/server/Installation.h"
#include "setup/server/SetupTexts.h"

using ::testing::ElementsAreArray;

namespace setup_test {
namespace {

using Joins = CInstallSequence::Joins;

// A previous version counts as found when m_previousState is not 0. The helper sets it to the
// edition itself for an update and to 0 for a new installation, so flag and state agree here; the
// one test that needs them to disagree changes m_update afterwards.
CInstallation AnInstallation(std::uint16_t edition, bool updatesPrevious) {
  CInstallation installation;
  installation.m_edition = edition;
  installation.m_update = updatesPrevious;
  installation.m_previousState = updatesPrevious ? edition : 0;
  return installation;
}

TEST(StepListTest, EntriesRunByEditionUpdateAndHowTheyJoinTheChain) {
  struct Case {
    const char* name;
    std::uint16_t edition;
    bool updatesPrevious;
    // Names of the steps that report failure in this case; a name outside the set reports success.
    std::set<std::string> failing;
    // The expected calls in order. A failing step is listed too, since a step notes its name
    // before it returns.
    std::vector<std::string> ran;
    int result;
  };
  const Case cases[] = {
      {"network, all succeed", CInstallation::kNetwork, false, {}, {"First", "NetworkOnly", "Last"}, 1},
      {"intranet gets its own entries", CInstallation::kIntranet, false, {}, {"First", "IntranetAlways", "Last"}, 1},
      {"an update of a found previous version", CInstallation::kNetwork, true, {},
       {"First", "CarryOver", "NetworkOnly", "Last"}, 1},
      // A step whose result is not used breaks nothing.
      {"the carried-over step fails", CInstallation::kNetwork, true, {"CarryOver"},
       {"First", "CarryOver", "NetworkOnly", "Last"}, 1},
      // A failing chained step ends the chain; an "always" step still runs.
      {"a chained step fails", CInstallation::kIntranet, true, {"First"}, {"First", "IntranetAlways"}, 0},
      {"a chained step fails before the update", CInstallation::kNetwork, true, {"First"}, {"First"}, 0},
      {"the last step fails", CInstallation::kWorkstation, false, {"Last"}, {"First", "Last"}, 0},
      // An "always" step that fails changes nothing either.
      {"an always step fails", CInstallation::kIntranet, false, {"IntranetAlways"},
       {"First", "IntranetAlways", "Last"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ran;
    // Builds a step that records its call and answers 0 if the case lists it as failing, otherwise
    // 1. The name is captured by copy because the parameter is gone when the step runs later; ran
    // and c are captured by reference and outlive the sequence, which is declared after them.
    auto step = [&](std::string name) {
      return [&ran, &c, name] {
        ran.push_back(name);
        return c.failing.count(name) != 0 ? 0 : 1;
      };
    };
    // One list serves all cases, so edition, update flag and joining rule alone decide what runs.
    // With an intranet update whose First fails, CarryOver is skipped although its result would
    // not count, NetworkOnly belongs to another edition, IntranetAlways still runs and Last is
    // skipped: First, IntranetAlways, result 0. An unused result therefore differs from "always":
    // it cannot break the chain, but it does not run after a break either.
    const CInstallSequence sequence({
        {"First", Editions::kAll, false, Joins::kChained, step("First")},
        {"CarryOver", Editions::kAll, true, Joins::kResultUnused, step("CarryOver")},
        {"NetworkOnly", Editions::kNetwork, false, Joins::kChained, step("NetworkOnly")},
        {"IntranetAlways", Editions::kIntranet, false, Joins::kAlways, step("IntranetAlways")},
        {"Last", Editions::kAll, false, Joins::kChained, step("Last")},
    });
    EXPECT_EQ(sequence.Run(AnInstallation(c.edition, c.updatesPrevious)), c.result);
    EXPECT_THAT(ran, ElementsAreArray(c.ran));
  }
}

TEST(StepListTest, EditionsAndTheUpdateDecideWhichEntriesAnInstallationGets) {
  using Set = Editions;
  // The edition numbers each set must admit: 1 is the workstation, 2 the network and 3 the
  // intranet. Each set is tried against all three, so an edition let in by mistake shows up as
  // well as one left out.
  const std::map<Set, std::vector<std::uint16_t>> gets = {
      {Set::kAll, {1, 2, 3}},
      {Set::kWorkstationAndNetwork, {1, 2}},
      {Set::kNetwork, {2}},
      {Set::kIntranet, {3}},
      {Set::kAllButIntranet, {1, 2}},
  };
  for (const auto& [editions, expected] : gets) {
    for (std::uint16_t edition : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(editions)) + " edition " + std::to_string(edition));
      const bool included = std::find(expected.begin(), expected.end(), edition) != expected.end();
      // The entry carries no action because it is only put to Gets and never run.
      const CInstallSequence::Entry entry{"x", editions, false, Joins::kChained, {}};
      EXPECT_EQ(CInstallSequence::Gets(AnInstallation(edition, false), entry), included);
      const CInstallSequence::Entry update{"x", editions, true, Joins::kChained, {}};
      // An entry meant for updates is refused to a new installation even where its edition set
      // fits.
      EXPECT_FALSE(CInstallSequence::Gets(AnInstallation(edition, false), update));
      // An update does not widen the edition set: an update entry for kNetwork still stays away
      // from edition 1.
      EXPECT_EQ(CInstallSequence::Gets(AnInstallation(edition, true), update), included);
    }
  }
  // Asked for an update, but nothing was found to update.
  CInstallation installation = AnInstallation(2, false);
  // The previous state stays 0, so the wish to update alone must not bring in an update entry,
  // even one open to all editions.
  installation.m_update = true;
  EXPECT_FALSE(CInstallSequence::Gets(installation, {"x", Editions::kAll, true, Joins::kChained, {}}));
}

// Does the rows on paper: what happened, in order.
class PaperWriter : public IFileRowWriter {
 public:
  // The attempt is noted before the result is known, so a failed write also appears among the
  // events, without a mode event after it.
  bool Write(const CFileRow& row) override {
    m_events.push_back("write " + row.file);
    return m_failing.count(row.file) == 0;
  }
  // Leaves no event of its own; a missing file becomes visible through ReportMissing.
  bool OnMedium(const CFileRow& row) override { return m_missing.count(row.file) == 0; }
  void ReportMissing(const CFileRow& row) override { m_events.push_back("missing " + row.file); }
  // The mode is printed in decimal, so octal 0640 reads "mode ... 416" and 0644 reads 420 in the
  // expected events.
  void SetMode(const CFileRow& row) override {
    m_events.push_back("mode " + row.file + " " + std::to_string(row.mode));
  }
  void AddProgress(int value) override { m_events.push_back("+" + std::to_string(value)); }
  // Counts its calls from 1 and says yes at exactly one of them. With m_cancelAtCheck at 2, the
  // first call answers false and the second true; with 0 the count has already passed it at the
  // first call.
  bool IsCancelled() override {
    m_events.push_back("check");
    return ++m_checks == m_cancelAtCheck;
  }

  std::set<std::string> m_failing;
  std::set<std::string> m_missing;
  int m_cancelAtCheck = 0;  // 0: never
  std::vector<std::string> m_events;

 private:
  int m_checks = 0;
};

// Mode 0 and progress 0 stand for "nothing to do": the loop is expected to make no SetMode or
// AddProgress call for such a row, as the events of "ends" show.
CFileRow Row(const char* file, CFileRow::Failure failure, unsigned mode = 0, int progress = 0) {
  CFileRow row;
  row.kind = CFileRow::Kind::kMediumFile;
  row.file = file;
  row.failure = failure;
  row.mode = mode;
  row.progress = progress;
  return row;
}

TEST(FileTableTest, TheLoopFollowsEachRowsFailureRuleModeProgressAndCheckPoints) {
  using F = CFileRow::Failure;
  CFileRow checked = Row("checked", F::kIgnored);
  // A missing value other than 0 has the loop look for the file on the medium before writing.
  // Absence then ends the table with result 0, although this row's own failure rule is kIgnored,
  // and not even the "always" row is reached.
  checked.missing = 1;
  // The order lets each rule show its reach. If "ends" fails, nothing follows, neither "always"
  // nor a check point. If "needed" fails, "after" is skipped together with its progress, so the
  // bar moves by 4 instead of 8, while "always" and the second check point still come and "last"
  // does not.
  const std::vector<CFileRow> rows = {
      checked,
      Row("ignored", F::kIgnored, 0640),
      Row("ends", F::kEndsStep),
      FileCheckPoint(),
      Row("needed", F::kFailsStep, 0644, 4),
      Row("after", F::kFailsStep, 0, 4),
      Row("always", F::kAlways),
      FileCheckPoint(),
      Row("last", F::kFailsStep),
  };
  struct Case {
    const char* name;
    std::set<std::string> failing, missing;
    // Which check point, counted from 1, answers that the user cancelled. At 2, everything before
    // it is done, "last" is not written and the result is 0.
    int cancelAtCheck;
    std::vector<std::string> events;
    int result;
  };
  const Case cases[] = {
      {"all written",
       {},
       {},
       0,
       {"write checked", "write ignored", "mode ignored 416", "write ends", "check", "write needed",
        "mode needed 420", "+4", "write after", "+4", "write always", "check", "write last"},
       1},
      // No mode for a file that was not written; the row's progress still
      // comes; later rows run only when they always do.
      {"a needed row fails",
       {"needed"},
       {},
       0,
       {"write checked", "write ignored", "mode ignored 416", "write ends", "check", "write needed", "+4",
        "write always", "check"},
       0},
      {"an ignored row fails", {"ignored"}, {}, 0,
       {"write checked", "write ignored", "write ends", "check", "write needed", "mode needed 420", "+4",
        "write after", "+4", "write always", "check", "write last"},
       1},
      {"a row that ends the step fails", {"ends"}, {}, 0,
       {"write checked", "write ignored", "mode ignored 416", "write ends"}, 0},
      {"a file missing from the medium", {}, {"checked"}, 0, {"missing checked"}, 0},
      {"cancelled at the second check point", {}, {}, 2,
       {"write checked", "write ignored", "mode ignored 416", "write ends", "check", "write needed",
        "mode needed 420", "+4", "write after", "+4", "write always", "check"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new writer for each case, since its events and its count of check points are never reset.
    PaperWriter writer;
    writer.m_failing = c.failing;
    writer.m_missing = c.missing;
    writer.m_cancelAtCheck = c.cancelAtCheck;
    EXPECT_EQ(RunFileTable(rows, writer), c.result);
    EXPECT_THAT(writer.m_events, ElementsAreArray(c.events));
  }
}

TEST(FileTableTest, EachEditionsRowsAreRecordedOnceWithTheirKeysMode) {
  struct Case {
    std::uint16_t edition;
    // Each copy of the key: its folder and mode (on a network server the
    // server's own, and the client's, which every user of the machine reads).
    std::map<std::string, unsigned> keys;
    int progress;  // the bar's moves of the whole table
  };
  const Case cases[] = {
      {CInstallation::kWorkstation, {{"Server\\", 0644}}, 11 * 4 + 4},
      {CInstallation::kNetwork, {{"Server\\", 0640}, {"Client\\", 0644}}, 11 * 4 + 4},
      {CInstallation::kIntranet, {{"Intranet\\Data\\", 0640}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    const std::vector<CFileRow> rows = CInstallFilesStep::Rows(AnInstallation(c.edition, false), "Technik");
    std::set<std::string> records;
    int progress = 0;
    std::map<std::string, unsigned> keys;
    for (const CFileRow& row : rows) {
      // Summed before the filter below, so rows that are not files count towards the bar's total
      // too.
      progress += row.progress;
      const bool file = row.kind == CFileRow::Kind::kMediumFile || row.kind == CFileRow::Kind::kCarried ||
                        row.kind == CFileRow::Kind::kSelection;
      if (!file) continue;
      // The uninstaller finds each file by its own record.
      EXPECT_FALSE(row.record.empty()) << row.file;
      // The insertion reports false for a name already in the set, which is how two files sharing
      // one record are caught.
      EXPECT_TRUE(records.insert(row.record).second) << row.record;
      if (row.file == "Kelmorad.key") {
        keys[row.target] = row.mode;
      } else {
        // Only the key asks for a mode of its own; 0 on the other files means the loop sets none.
        EXPECT_EQ(row.mode, 0u) << row.file;
      }
    }
    // Comparing whole maps also catches a key copied to a folder the edition should not have, or
    // one left out.
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(progress, c.progress);
    // With a check point as the last row, a cancellation during the last files is still noticed
    // within the table.
    EXPECT_EQ(rows.back().kind, CFileRow::Kind::kCheckPoint);
    // Every edition gets its uninstaller.
    EXPECT_EQ(records.count("Uninstall"), 1u);
  }
  // The intranet dictionary of the installation, each file checked on the
  // medium before anything of it is written.
  const std::vector<CFileRow> intranet =
      CInstallFilesStep::Rows(AnInstallation(CInstallation::kIntranet, false), "Technik");
  int dictionaryFiles = 0;
  for (const CFileRow& row : intranet) {
    // The dictionary's rows are picked by their target folder, where the name appears as
    // "Technik12", while source folder and record prefix use plain "Technik".
    if (row.target != "Intranet\\Data\\GER_ENG\\Technik12\\") continue;
    ++dictionaryFiles;
    EXPECT_EQ(row.source, "intranet\\dicts\\Technik\\");
    EXPECT_EQ(row.record, "Technik_" + row.file);
    EXPECT_NE(row.missing, 0u);
  }
  // Without this count the loop above would pass even if no row matched the folder.
  EXPECT_EQ(dictionaryFiles, 12);
}

}  // namespace
}  // namespace setup_test

// A server's "German|English" reason is shown in the wizard's language, whatever the desktop's is.
TEST(SetupTextsTest, AReasonSpeaksTheWizardsLanguage) {
  struct Case {
    const char* language;
    const char* text;
    const char* shown;
  };
  // The text is cut at the bars: DE takes the first part and EN the second, so a third part is not
  // shown for either. A text without a bar is shown whole, even in EN where no second part exists,
  // and an empty text stays empty.
  const Case cases[] = {
      {"DE", "Platte voll|Disk full", "Platte voll"},
      {"EN", "Platte voll|Disk full", "Disk full"},
      {"EN", "Platte voll|Disk full|Disque plein", "Disk full"},
      {"EN", "only one text", "only one text"},
      {"DE", "", ""},
  };
  for (const Case& c : cases) {
    CInstallation installation;
    installation.m_language = c.language;
    const CSetupTexts texts(installation);
    EXPECT_EQ(texts.SelectText(c.text), c.shown) << c.language << ": " << c.text;
  }
}
