// Finding processes (a made-up /proc and real ones) and ending programs
// (real child processes: copies of /bin/sleep and of process_test_peer under
// the names a test needs).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/install/EndPrograms.h"
#include "foundation/install/ProcessFinder.h"
#include "foundation/install/tests/process_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using process_test::Child;
using process_test::ProgramFolder;

// ---- A made-up /proc ----

class FakeProc : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelmorad-fakeproc-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    Add(1, 'S', "/sbin/init", "init");
    // Linux appends " (deleted)" to the link target once the program file is removed; the tests
    // expect the path without it.
    Add(200, 'S', "/opt/Kelmorad2012/Client/KelmoradQuickSearch (deleted)", "");  // replaced while running
    // The length is given because the text holds NULs: 19 letters, a NUL, "-x" and the closing NUL
    // make 23. Without an exe link the first argument serves as the name.
    Add(201, 'R', "", std::string("kelmoradquicksearch\0-x\0", 23));             // no readable exe
    Add(202, 'Z', "/opt/Kelmorad2012/Client/Kelmorad", "");                      // zombie
    Add(203, 'S', "/opt/Kelmorad2012/Server/DictHost", "DictHost");
    Add(204, 'S', "/usr/bin/odd", "", "x) Z (y");  // a name that fakes a state
    // The stat line becomes "204 (x) Z (y) S ...": stopping at the first ")" would read state Z
    // and drop the process as a zombie, so the last ")" has to count.
    Add(205, 'I', "", "");                          // kernel thread
    // With neither exe nor arguments it is still reported, under an empty name.
    Add(206, 'S', "/home/u/KelmoradQuickSearchOld", "");
    // Neither "net" nor "self" is a number, so the walk must pass over both; following self would
    // list 206 twice.
    fs::create_directory(m_root / "net");
    fs::create_directory_symlink("206", m_root / "self");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // An empty `exe` leaves the link out, whereas an empty `cmdline` still makes an empty file.
  void Add(int pid, char state, const std::string& exe, const std::string& cmdline, const std::string& comm = "p") {
    const fs::path folder = m_root / std::to_string(pid);
    fs::create_directories(folder);
    std::ofstream(folder / "stat") << pid << " (" << comm << ") " << state << " 1 1 1 0 -1";
    std::ofstream(folder / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(folder / "status") << "Name:\t" << comm << "\nUid:\t1000\t1000\t1000\t1000\n";
    if (!exe.empty()) fs::create_symlink(exe, folder / "exe");  // dangling is fine: only read as a link
  }

  using Seen = std::vector<std::pair<pid_t, std::string>>;
  Seen Walk(std::size_t stopAfter = 1000, bool* result = nullptr) {
    // The callback captures nothing, so the list and the limit reach it through the `data`
    // pointer.
    struct State {
      Seen seen;
      std::size_t stopAfter;
    } state{{}, stopAfter};
    const bool ok = EnumAllProcessesIn(
        m_root,
        [](pid_t pid, std::uint16_t task, const char* name, void* data) {
          auto* s = static_cast<State*>(data);
          EXPECT_EQ(task, 0);
          s->seen.emplace_back(pid, name);
          // False ends the walk: with stopAfter 2 the first call gives 1 < 2 and goes on, the
          // second gives 2 < 2 and stops.
          return s->seen.size() < s->stopAfter;
        },
        &state);
    if (result != nullptr) *result = ok;
    return state.seen;
  }

  fs::path m_root;
};

TEST_F(FakeProc, EnumAllProcessesReportsProgramPathsAndSkipsZombies) {
  bool ok = false;
  const Seen seen = Walk(1000, &ok);
  EXPECT_TRUE(ok);
  // The comparison includes the order, so ids must come out ascending; 202 is absent as a zombie.
  const Seen expected = {{1, "/sbin/init"},
                         {200, "/opt/Kelmorad2012/Client/KelmoradQuickSearch"},
                         {201, "kelmoradquicksearch"},
                         {203, "/opt/Kelmorad2012/Server/DictHost"},
                         {204, "/usr/bin/odd"},
                         {205, ""},
                         {206, "/home/u/KelmoradQuickSearchOld"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(FakeProc, CallbackStopsTheWalkAndAMissingProcFails) {
  bool ok = false;
  EXPECT_EQ(Walk(2, &ok).size(), 2u);
  // Stopping early because the callback asked for it still counts as success, unlike a root folder
  // that does not exist.
  EXPECT_TRUE(ok);
  EXPECT_FALSE(EnumAllProcessesIn(m_root / "missing", [](pid_t, std::uint16_t, const char*, void*) { return true; },
                                  nullptr));
}

TEST_F(FakeProc, FindProcessesMatchesTheProgramFileName) {
  struct Case {
    const char* name;
    std::vector<pid_t> found;
  };
  // The search drops ".exe", ignores case and looks for the rest anywhere in the file name, not in
  // the folders. An empty name therefore matches everything the walk reports, even 205, which has
  // no name.
  const Case cases[] = {
      {"KelmoradQuickSearch.exe", {200, 201, 206}},  // lower case, full path, a longer name: all contain it
      {"kelmoradquicksearch", {200, 201, 206}},
      {"DictHost.exe", {203}},
      {"Kelmorad.exe", {200, 201, 206}},  // not DictHost below /opt/Kelmorad2012, nor the zombie
      {"", {1, 200, 201, 203, 204, 205, 206}},
      {"Uninstall.exe", {}},
  };
  for (const Case& c : cases) {
    CProcessFinder finder(m_root);
    std::vector<pid_t> found;
    EXPECT_EQ(finder.FindProcesses(found, c.name), static_cast<int>(c.found.size())) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST_F(FakeProc, FindProcessesAppends) {
  CProcessFinder finder(m_root);
  std::vector<pid_t> found = {42};
  // The result is the length of the whole list, not the number of new matches: 1 + 3 = 4, then 4 +
  // 3 = 7, then 7 + 1 = 8. Ids already present are added again.
  EXPECT_EQ(finder.FindProcesses(found, "KelmoradQuickSearch.exe"), 4);
  EXPECT_EQ(finder.FindProcesses(found, "KelmoradQuickSearch.exe"), 7);
  EXPECT_EQ(found, (std::vector<pid_t>{42, 200, 201, 206, 200, 201, 206}));
  EXPECT_EQ(finder.FindProcesses(found, "DictHost.exe"), 8);
}

// ---- Real processes ----

// Waits (bounded) until process `pid` runs `program`.
bool WaitForProgram(pid_t pid, const fs::path& program) {
  // 2000 rounds with a pause of 10 ms give up after about 20 seconds.
  for (int i = 0; i < 2000; ++i) {
    std::error_code ec;
    // Until exec has happened the link does not name the wanted program; a failed read gives an
    // empty path and just leads to another round.
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program) return true;
    ::usleep(10000);
  }
  return false;
}

class RealProcesses : public ::testing::Test {
 protected:
  // Names no other test program of the machine uses at the same time.
  std::string Unique(const std::string& base) const { return base + std::to_string(::getpid()); }

  // Outlives the Child objects, which are locals of the test bodies and so are destroyed first.
  ProgramFolder m_folder;
};

TEST_F(RealProcesses, FindProcessesFindsRunningCopiesAndAppends) {
  const std::string name = Unique("KmQuick");
  Child exact(m_folder.Copy("/bin/sleep", name), {"120"});
  Child longer(m_folder.Copy("/bin/sleep", name + "Old"), {"120"});
  ASSERT_TRUE(exact.Started() && longer.Started());

  CProcessFinder finder;
  std::vector<pid_t> found;
  EXPECT_EQ(finder.FindProcesses(found, name + ".exe"), 2);
  // Process ids can wrap around, so the later child may have the lower id; both lists are sorted
  // before comparing.
  std::sort(found.begin(), found.end());
  std::vector<pid_t> expected = {exact.Pid(), longer.Pid()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(finder.FindProcesses(found, name), 4);

  // Every process of the machine, and never id 0.
  std::vector<pid_t> all;
  // At least three are certain: the two children and this test program.
  EXPECT_GT(finder.FindProcesses(all, ""), 2);
  EXPECT_EQ(std::count(all.begin(), all.end(), 0), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), ::getpid()), 1);
}

TEST_F(RealProcesses, EndingMatchesTheExactProgramFileOnly) {
  const std::string name = Unique("KmQuick");
  Child exact(m_folder.Copy("/bin/sleep", name), {"120"});
  Child longer(m_folder.Copy("/bin/sleep", name + "Old"), {"120"});
  Child shorter(m_folder.Copy("/bin/sleep", "X" + name), {"120"});
  ASSERT_TRUE(exact.Started() && longer.Started() && shorter.Started());

  // Unlike FindProcesses, ending asks for the whole file name: neither the longer "Old" copy nor
  // the one with "X" in front may be touched.
  const EndProgramsResult result = EndPrograms({name + ".exe"});
  EXPECT_EQ(result.ended, std::vector<pid_t>{exact.Pid()});
  EXPECT_TRUE(result.notEnded.empty());
  ASSERT_TRUE(exact.Wait());
  EXPECT_EQ(exact.TermSignal(), SIGTERM);
  EXPECT_TRUE(longer.Running());
  EXPECT_TRUE(shorter.Running());

  // Case is ignored and ".exe" is dropped from the second argument only, so a file that really
  // carries that ending does not match.
  EXPECT_TRUE(IsProgramFile(name, name + ".EXE"));
  EXPECT_TRUE(IsProgramFile("kelmoradquicksearch", "KelmoradQuickSearch.exe"));
  EXPECT_FALSE(IsProgramFile("KelmoradQuickSearchOld", "KelmoradQuickSearch.exe"));
  EXPECT_FALSE(IsProgramFile("KelmoradQuickSearch.exe", "KelmoradQuickSearch.exe"));
}

TEST_F(RealProcesses, ProcessThatIgnoresTerminationIsKilledAfterTheWait) {
  const std::string name = Unique("KmStubborn");
  Child stubborn(m_folder.Copy(PROCESS_TEST_PEER, name), {"sleep", "--ignore-term"});
  // Waiting for this line matters: a SIGTERM that arrived before the peer ignores the signal would
  // end it, and the SIGKILL check below would fail.
  ASSERT_EQ(stubborn.ReadLine(), "ready");

  EndProgramsOptions options;
  options.termWait = 300ms;
  const EndProgramsResult result = EndPrograms({name}, options);
  EXPECT_EQ(result.ended, std::vector<pid_t>{stubborn.Pid()});
  ASSERT_TRUE(stubborn.Wait());
  EXPECT_EQ(stubborn.TermSignal(), SIGKILL);
}

TEST_F(RealProcesses, NeverItsOwnProcess) {
  // A program ends the other copies of its own program, never itself.
  const std::string name = Unique("KmEnder");
  Child other(m_folder.Copy("/bin/sleep", name, "other"), {"120"});
  Child ender(m_folder.Copy(PROCESS_TEST_PEER, name, "self"), {"end", name + ".exe"});
  // Both processes carry the requested name, so a count of 1 shows that `ender` left itself out.
  EXPECT_EQ(ender.ReadLine(), "ended 1 notended 0");
  ASSERT_TRUE(ender.Wait());
  EXPECT_EQ(ender.ExitCode(), 0);
  ASSERT_TRUE(other.Wait());
  EXPECT_EQ(other.TermSignal(), SIGTERM);

  // This test program is left alone too when it asks for its own name.
  char self[4096];
  // readlink adds no terminating NUL, so the text below is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  EXPECT_FALSE(EndProcess(::getpid(), fs::path(std::string(self, length)).filename().string()));
}

TEST_F(RealProcesses, SpareAndWrongNameAreLeftAlone) {
  const std::string name = Unique("KmSpare");
  Child target(m_folder.Copy("/bin/sleep", name), {"120"});
  ASSERT_TRUE(target.Started());
  EndProgramsOptions options;
  options.spare = {target.Pid()};
  // Found() stays 0 for a spared process, rather than reporting it as one that could not be ended.
  EXPECT_EQ(EndPrograms({name}, options).Found(), 0u);
  EXPECT_FALSE(EndProcess(target.Pid(), name, options));
  EXPECT_FALSE(EndProcess(target.Pid(), name + "X"));
  // The file name of the running copy counts, not that of the program it was copied from.
  EXPECT_FALSE(EndProcess(target.Pid(), "sleep"));
  EXPECT_TRUE(target.Running());
  // The same id with the right name and no spare list is ended, which shows that the refusals
  // above came from those conditions.
  EXPECT_TRUE(EndProcess(target.Pid(), name + ".exe"));
  ASSERT_TRUE(target.Wait());
  EXPECT_EQ(target.TermSignal(), SIGTERM);
}

TEST_F(RealProcesses, OnlyBelowLimitsTheEndingToOneFolder) {
  // A test machine's programs lie below its own root: the same programs
  // elsewhere (a sibling folder whose name merely starts alike) stay.
  const std::string name = Unique("KmBelow");
  Child inside(m_folder.Copy("/bin/sleep", name, "root/opt"), {"120"});
  // A plain text prefix test would take ".../rootx/opt" for something below ".../root"; the limit
  // has to respect whole folder names.
  Child sibling(m_folder.Copy("/bin/sleep", name, "rootx/opt"), {"120"});
  ASSERT_TRUE(inside.Started() && sibling.Started());
  // The folder limit depends on where the running program lies, which is settled only once the
  // child has run its copy.
  ASSERT_TRUE(WaitForProgram(inside.Pid(), m_folder.Path() / "root/opt" / name));
  ASSERT_TRUE(WaitForProgram(sibling.Pid(), m_folder.Path() / "rootx/opt" / name));
  EndProgramsOptions options;
  options.onlyBelow = m_folder.Path() / "root";
  EXPECT_EQ(EndPrograms({name}, options).ended, std::vector<pid_t>{inside.Pid()});
  ASSERT_TRUE(inside.Wait());
  EXPECT_TRUE(sibling.Running());
}

TEST_F(RealProcesses, ProcessThatBecameAnotherProgramIsNotKilled) {
  // It takes SIGTERM by turning into another program: the check right
  // before SIGKILL finds a different program file and spares it.
  const std::string name = Unique("KmChanging");
  const fs::path other = m_folder.Copy("/bin/sleep", Unique("KmBecame"));
  Child changing(m_folder.Copy(PROCESS_TEST_PEER, name), {"sleep", "--exec-on-term", other.string()});
  ASSERT_EQ(changing.ReadLine(), "ready");

  EndProgramsOptions options;
  options.termWait = 60s;  // returns as soon as it became the other program
  const EndProgramsResult result = EndPrograms({name}, options);
  // A process that changed its program counts neither as ended nor as a failure to end it.
  EXPECT_EQ(result.Found(), 0u);
  EXPECT_TRUE(changing.Running());
  CProcessFinder finder;
  std::vector<pid_t> found;
  // Finding the same id under the new name shows that the process did receive SIGTERM and change,
  // and was not merely overlooked.
  finder.FindProcesses(found, Unique("KmBecame"));
  EXPECT_EQ(found, std::vector<pid_t>{changing.Pid()});
}

TEST_F(RealProcesses, CallerThatIsNotRootLeavesOtherUsersAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the caller as another user with setpriv";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
  const std::string name = Unique("KmRoot");
  Child rootOwned(m_folder.Copy("/bin/sleep", name, "root"), {"120"});
  // setpriv switches to user and group 65534 and then runs the copy in the same process, so Pid()
  // is also the id of the copy.
  Child nobodyOwned(m_folder.Copy("/bin/sleep", name, "nobody"), {"120"},
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(WaitForProgram(nobodyOwned.Pid(), m_folder.Path() / "nobody" / name));  // setpriv has run it
  Child caller(m_folder.Copy(PROCESS_TEST_PEER, name, "caller"), {"end", name},
               {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  // Three processes carry the name: root's is not even counted as not ended, and `caller` leaves
  // itself out, so 1 remains.
  EXPECT_EQ(caller.ReadLine(), "ended 1 notended 0");  // its own user's copy only
  ASSERT_TRUE(caller.Wait());
  ASSERT_TRUE(nobodyOwned.Wait());
  EXPECT_EQ(nobodyOwned.TermSignal(), SIGTERM);
  EXPECT_TRUE(rootOwned.Running());
}

}  // namespace
