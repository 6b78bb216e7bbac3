// Searches in the full German-English set compiled from the Debian list
// (skipped when the list is not installed). The set is compiled once into the
// build's data folder, where the demo and the benchmarks find it too.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/SortKeyBuilder.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "platform/fs/FileLock.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace fileset_test;
using namespace search_test;

namespace {

class FullSetSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = FullDebianSet();
    if (folder.empty()) GTEST_SKIP() << "no full set (list not installed, or a sanitizer build)";
    bool ok = false;
    m_engine = LoadSet(folder, "DE", &ok);
    ASSERT_TRUE(ok);
  }

  std::unique_ptr<CRVMediumMemory> m_engine;
};

TEST_F(FullSetSearchTest, PluralsBelongToTheSynonymAtTheirOwnPlace) {
  // "Haus" also stands as the fourth synonym of another line ("Einrichtung
  // {f}; Institution {f}; Anstalt {f}; Haus {n} | ...; Häuser {pl}"): its
  // plural leads to the synonym at its own place and takes its gender.
  const CBaseFormRecord* form = m_engine->FindBaseForm(GetSortKey("DE", "H\xE4user"));
  ASSERT_NE(form, nullptr);
  EXPECT_STREQ(form->baseWord, "Haus");
  EXPECT_STREQ(form->descriptionGerman, "Plural von");
  const Reply reply = RunSearch(*m_engine, {.searchWord = GetSortKey("DE", "H\xE4user"),
                                            .typedWord = "H\xE4user", .results = "3"});
  ASSERT_FALSE(reply.results.empty());
  int plurals = 0;
  for (const Result& r : reply.results) {
    if (r.searchWord != GetSortKey("DE", "H\xE4user")) continue;
    std::string headword, translation;
    ASSERT_TRUE(DecodeStored(*m_engine, r.translation, headword, translation));
    EXPECT_EQ(headword, "H\xE4user {gnpl}g") << translation;
    ++plurals;
  }
  EXPECT_GE(plurals, 2);
}

TEST_F(FullSetSearchTest, HausGivesItsEntriesFirstInOrder) {
  const Reply reply = RunSearch(*m_engine, {.searchWord = GetSortKey("DE", "Haus"), .typedWord = "Haus",
                                            .results = "20"});
  ASSERT_EQ(reply.results.size(), 20u);
  EXPECT_FALSE(reply.suggestion);
  EXPECT_EQ(reply.resultCount, "0");
  // The entries of HAUS come first, then the words that begin with it, in
  // index order.
  std::size_t exact = 0;
  while (exact < reply.results.size() && reply.results[exact].searchWord == "HAUS") ++exact;
  ASSERT_GE(exact, 2u);
  bool house = false;
  for (std::size_t i = 0; i < reply.results.size(); ++i) {
    const Result& r = reply.results[i];
    EXPECT_EQ(r.searchWord.rfind("HAUS", 0), 0u) << r.searchWord;
    if (i > 0) {
      EXPECT_EQ(std::stoi(r.id), std::stoi(reply.results[i - 1].id) + 1);
      EXPECT_LE(reply.results[i - 1].searchWord, r.searchWord);
    }
    std::string headword, translation;
    ASSERT_TRUE(DecodeStored(*m_engine, r.translation, headword, translation));
    if (i < exact) {
      EXPECT_EQ(headword.rfind("Haus", 0), 0u) << headword;
      if (("|" + translation + "|").find("|house|") != std::string::npos) house = true;
    }
  }
  EXPECT_TRUE(house) << "no HAUS entry translates as house";
  // The word before the first HAUS entry is lower.
  const int first = std::stoi(reply.results[0].id);
  ASSERT_GT(first, 0);
  EXPECT_LT(std::string(m_engine->GetIndexRecord(first - 1).searchWord), "HAUS");
}

TEST_F(FullSetSearchTest, LikePatternHaus) {
  const Reply reply = RunSearch(*m_engine, {.likePattern = GetSortKey("DE", "haus"), .typedPattern = "haus",
                                            .results = "20"});
  // Far more than 200 words hold HAUS: the count stops at 201.
  EXPECT_EQ(reply.resultCount, "201");
  ASSERT_EQ(reply.results.size(), 20u);
  int previous = -1;
  for (const Result& r : reply.results) {
    EXPECT_NE(r.searchWord.find("HAUS"), std::string::npos) << r.searchWord;
    EXPECT_GT(std::stoi(r.id), previous);
    previous = std::stoi(r.id);
    std::string headword, translation;
    ASSERT_TRUE(DecodeStored(*m_engine, r.translation, headword, translation));
    EXPECT_NE(headword.find("{x"), std::string::npos) << headword;
  }
  // The first page starts with the first such word of the index.
  for (int i = 0; i < std::stoi(reply.results[0].id); ++i)
    ASSERT_EQ(std::string(m_engine->GetIndexRecord(i).searchWord).find("HAUS"), std::string::npos) << i;
}

}  // namespace
