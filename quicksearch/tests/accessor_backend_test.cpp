// The build of the tool that the desktop client carries searches through the
// real accessor: started by its registration, on the fixture dictionaries
// of a workstation installation in a private folder.
#include "quicksearch/AccessorBackend.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

// True when a translation of the results begins with `part`.
bool HasPart(const std::vector<CResultEntry>& results, const std::string& part) {
  for (const CResultEntry& entry : results) {
    for (const std::string& text : entry.m_arrParts) {
      if (text.rfind(part, 0) == 0) return true;
    }
  }
  return false;
}

// Ends the accessor a test started when the test ends, whatever happened.
class AccessorReaper {
 public:
  explicit AccessorReaper(CAccessorBackend& backend) : m_backend(backend) {}
  ~AccessorReaper() {
    const pid_t pid = m_backend.ServerProcessId();
    m_backend.Disconnect();
    if (pid > 0 && !accessor_test::WaitProcessGone(pid)) ::kill(pid, SIGKILL);
  }

 private:
  CAccessorBackend& m_backend;
};

TEST(AccessorBackend, SearchesTheFixtureDictionaryInBothDirections) {
  accessor_test::Environment env("qs-search");
  InitQuickSearchProcess();
  const std::filesystem::path program = env.Path() / "prog";
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(program));
  accessor_test::InstallAccessor(program);
  ASSERT_EQ(accessor_test::RunProgram((program / "KelmoradAccessor").string(), {"-RegServer"}), 0);

  qs_test::RecordingHost host;
  CAccessorBackend backend(host);
  AccessorReaper reaper(backend);
  std::vector<CResultEntry> results;
  ASSERT_TRUE(backend.SendSearch("Haus", "", results)) << (host.m_messages.empty() ? "" : host.m_messages[0].first);
  EXPECT_TRUE(host.m_messages.empty());
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0].m_strWord.rfind("Haus", 0), 0u) << results[0].m_strWord;
  EXPECT_TRUE(HasPart(results, "house"));
  const pid_t server = backend.ServerProcessId();
  EXPECT_GT(server, 0);

  host.m_sourceLanguage = "EN";
  results.clear();
  ASSERT_TRUE(backend.SendSearch("house", "", results));
  std::string parts;
  for (const CResultEntry& entry : results) {
    for (const std::string& part : entry.m_arrParts) parts += entry.m_strWord + ": " + part + "\n";
  }
  EXPECT_TRUE(HasPart(results, "Haus")) << parts;

  // The extended search sends the word as a like pattern.
  host.m_sourceLanguage = "DE";
  results.clear();
  ASSERT_TRUE(backend.SendSearch("", "Hau*", results));
  EXPECT_FALSE(results.empty());

  // The logout releases the object and the accessor ends with it; the next
  // search starts it again.
  EXPECT_TRUE(backend.Disconnect());
  EXPECT_FALSE(backend.IsAttached());
  EXPECT_TRUE(accessor_test::WaitProcessGone(server));
  results.clear();
  EXPECT_TRUE(backend.SendSearch("Haus", "", results));
  EXPECT_NE(backend.ServerProcessId(), server);
}

TEST(AccessorBackend, AnAccessorThatIsNotInstalledIsReported) {
  accessor_test::Environment env("qs-none");
  InitQuickSearchProcess();
  qs_test::RecordingHost host;
  CAccessorBackend backend(host);
  std::vector<CResultEntry> results;
  EXPECT_FALSE(backend.SendSearch("Haus", "", results));
  ASSERT_EQ(host.m_messages.size(), 1u);
  EXPECT_EQ(host.m_messages[0].first,
            "Connection to the dictionary couldn't be established. Error: CO_E_CLASSSTRING");
  EXPECT_FALSE(backend.IsAttached());
}

}  // namespace
