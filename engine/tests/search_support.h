#pragma once
// Helpers of the search tests: building search commands and reading replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/RVMediumMemory.h"
#include "engine/tests/fileset_support.h"

namespace search_test {

// The reply of a search whose entry texts cannot be read.
inline constexpr const char* kFailedReply =
    "<xml><system type=\"error\" error=\"Der Server konnte die Suchabfrage nicht behandeln|server error. "
    "Search failed.\" errorno=\"-5\"></system></xml>";

// The children of a search command; empty fields are left out of it.
struct Request {
  std::string searchWord;      // sort key
  std::string typedWord;       // origsearchword
  std::string direction = "up";
  std::string startId;
  std::string likePattern;     // sort key
  std::string typedPattern;    // origlikepattern
  std::string results = "100";
  std::string usedDics;
  std::string userXml;         // a whole "<user>...</user>" element, placed first
};

std::string BuildRequest(const Request& request);

struct Result {
  std::string id, status, searchWord, relation, translation;
};

struct Reply {
  bool parsed = false;
  std::string language, direction, resultCount;
  bool suggestion = false;
  std::string word, baseWord, descGerman, descEnglish;
  std::vector<Result> results;
};

Reply ParseReply(const std::string& text);

// The search words of a reply's results, in order.
std::vector<std::string> SearchWords(const Reply& reply);

// Runs the command on the engine and parses the reply.
Reply RunSearch(CRVMediumMemory& engine, const Request& request);

// Base of the suites that build one set in a temporary folder for the whole
// suite and load it ("DE") afresh before each test. `Suite`, the derived
// fixture, names its folder in `kFolderName` and may hide BuildSet to build
// something other than the compiled fixture list.
template <class Suite>
class SharedSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new fileset_test::TempFolder(Suite::kFolderName);
    Suite::BuildSet(s_folder->Path());
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static void BuildSet(const std::filesystem::path& folder) {
    const auto compiled = fileset_test::CompileFixture(folder);
    ASSERT_TRUE(compiled.ok) << compiled.error;
  }
  void SetUp() override {
    bool ok = false;
    m_engine = fileset_test::LoadSet(s_folder->Path(), "DE", &ok);
    ASSERT_TRUE(ok) << m_engine->GetFirstError();
  }

  static inline fileset_test::TempFolder* s_folder = nullptr;
  std::unique_ptr<CRVMediumMemory> m_engine;
};

}  // namespace search_test
