// A user dictionary of 10,000 entries: merging it into a page of 100 search
// results (up, down, with a like pattern), the getuserwords reply, and saving
// it after a change (the goal for a save is below 50 ms).
// The entries come from the Debian German-English word list when it is
// installed, else they are made up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "foundation/HexCodec.h"
#include "platform/text/Cp1252.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntryCount = 10000;
constexpr int kPageSize = 100;

struct Pair {
  std::string word, cat, word2, cat2;
};

// "Haus {n} | Häuser {pl} :: house | houses" -> Haus, n, house.
Pair PairOf(const std::string& line) {
  auto firstTerm = [](std::string side) {
    side = side.substr(0, side.find('|'));
    side = side.substr(0, side.find(';'));
    std::string cat;
    const std::size_t brace = side.find(" {");
    if (brace != std::string::npos) {
      const std::size_t close = side.find('}', brace);
      if (close != std::string::npos) cat = side.substr(brace + 2, close - brace - 2);
      side.resize(brace);
    }
    side = side.substr(0, side.find(" ["));
    while (!side.empty() && side.back() == ' ') side.pop_back();
    return std::make_pair(platform::Utf8To1252(side), platform::Utf8To1252(cat));
  };
  const std::size_t sep = line.find(" :: ");
  const auto de = firstTerm(line.substr(0, sep));
  const auto en = firstTerm(sep == std::string::npos ? std::string() : line.substr(sep + 4));
  return {de.first, de.second, en.first, en.second};
}

std::vector<Pair> Pairs() {
  std::vector<std::string> lines;
  std::ifstream in("/usr/share/trans/de-en");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(std::move(line));
  std::vector<Pair> pairs;
  if (lines.size() >= static_cast<std::size_t>(kEntryCount)) {
    const std::size_t step = lines.size() / kEntryCount;
    for (std::size_t i = 0; i < lines.size() && pairs.size() < static_cast<std::size_t>(kEntryCount); i += step) {
      Pair pair = PairOf(lines[i]);
      if (!pair.word.empty() && !pair.word2.empty()) pairs.push_back(std::move(pair));
    }
  }
  const char* stems[] = {"Haus", "Baum", "Zug", "Stra\xDF" "e", "Boot", "Fenster", "T\xFC" "r", "Garten"};
  for (int i = 0; pairs.size() < static_cast<std::size_t>(kEntryCount); ++i)
    pairs.push_back({std::string(stems[i % 8]) + std::to_string(i), "n", "word" + std::to_string(i), "n"});
  return pairs;
}

// The store and the engine every benchmark shares; the store file lives in
// a private temporary folder.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  CUserDicStore& Store() { return m_store; }
  CRVMediumMemory& Engine() { return *m_engine; }
  const std::vector<std::string>& PageKeys() const { return m_pageKeys; }
  const std::vector<std::string>& PageLines() const { return m_pageLines; }
  const std::string& MiddleKey() const { return m_middleKey; }

 private:
  Fixture() {
    m_folder = fs::temp_directory_path() / ("kelmorad-userentries-bench-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    ::setenv("KELMORAD_REGISTRY_DIR", m_folder.c_str(), 1);
    m_store.SetFile(m_folder / "userdeen.txt", "DE", "EN");
    m_store.Load();
    int n = 0;
    for (const Pair& pair : Pairs()) {
      char id[32];
      std::snprintf(id, sizeof id, "1602191530%06d", n++);
      m_store.AddEntry(id, 0, pair.word, pair.cat, pair.word2, pair.cat2);
    }
    m_store.Save();
    m_engine = std::make_unique<CRVMediumMemory>();
    m_engine->SetUserDic(&m_store);
    // A dictionary page of 100 lines around the middle of the user entries.
    m_store.Lock(5000);
    m_store.SetReversed(false);
    const int count = m_store.GetCount();
    m_middleKey = m_store.GetSortKey(count / 2).substr(0, 3);
    for (int i = count / 2 - kPageSize / 2; i < count / 2 + kPageSize / 2; ++i) {
      m_pageKeys.push_back(m_store.GetSortKey(i));
      m_pageLines.push_back("<result><id>" + std::to_string(1000 + i) + "</id><searchword>" + m_store.GetSortKey(i) +
                            "</searchword><relation>n</relation><translation>QUJD</translation></result>");
    }
    m_store.Unlock();
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  fs::path m_folder;
  CUserDicStore m_store;
  std::unique_ptr<CRVMediumMemory> m_engine;
  std::vector<std::string> m_pageKeys, m_pageLines;
  std::string m_middleKey;
};

void Merge(benchmark::State& state, int direction, const std::string& like) {
  Fixture& f = Fixture::Get();
  std::vector<std::string> descendingKeys(f.PageKeys().rbegin(), f.PageKeys().rend());
  std::vector<std::string> descendingLines(f.PageLines().rbegin(), f.PageLines().rend());
  const auto& baseKeys = direction > 0 ? f.PageKeys() : descendingKeys;
  const auto& baseLines = direction > 0 ? f.PageLines() : descendingLines;
  const std::string key = like.empty() ? f.MiddleKey() : std::string();
  std::size_t merged = 0;
  for (auto _ : state) {
    std::vector<std::string_view> keys(baseKeys.begin(), baseKeys.end());
    std::vector<std::string> lines = baseLines;
    int counter = 0, found = 0;
    f.Engine().AddUserEntries(keys, lines, key, key, like, like, direction, "", kPageSize, counter, found, nullptr, "");
    merged = lines.size() - baseLines.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["merged"] = static_cast<double>(merged);
  state.counters["entries"] = static_cast<double>(f.Store().GetCount());
}

// A search page going up from a key in the middle of the store.
void BM_MergeUp(benchmark::State& state) { Merge(state, +1, ""); }
BENCHMARK(BM_MergeUp)->Unit(benchmark::kMicrosecond);

// The same page going down (descending lists).
void BM_MergeDown(benchmark::State& state) { Merge(state, -1, ""); }
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMicrosecond);

// A like pattern: the whole store is walked and counted.
void BM_MergeLikePattern(benchmark::State& state) { Merge(state, +1, "ER"); }
BENCHMARK(BM_MergeLikePattern)->Unit(benchmark::kMicrosecond);

// The whole user dictionary as the getuserwords reply.
void BM_GetUserWords(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  std::string reply;
  for (auto _ : state) {
    f.Engine().GetUserWords("<xml><command type=\"getuserwords\"><language>DE</language></command></xml>", reply);
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_GetUserWords)->Unit(benchmark::kMillisecond);

// Saving the store file (temporary file, flush, rename).
void BM_Save(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    if (!f.Store().Save()) state.SkipWithError(f.Store().LastProblem().c_str());
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(f.Store().FilePath()));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// One changeuserwords command as a client sends it: update an entry, then save.
void BM_ChangeUserWordsAndSave(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  const std::string request =
      "<xml><command type=\"changeuserwords\"><language>DE</language><userword type=\"update\">"
      "<id>1602191530005000</id><status>1</status><word>" + HexEncode("Hausboot") + "</word><cat>" +
      HexEncode("n") + "</cat><word2>" + HexEncode("houseboat") + "</word2><cat2></cat2></userword>"
      "</command></xml>";
  std::string reply;
  for (auto _ : state) {
    if (!f.Engine().ChangeUserWords(request, reply)) state.SkipWithError("changeuserwords failed");
  }
}
BENCHMARK(BM_ChangeUserWordsAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
