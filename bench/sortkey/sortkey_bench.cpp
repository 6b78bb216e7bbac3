// Sort keys of a few thousand German words, as the dictionary compiler and
// the user-dictionary load build them (about 200,000 keys per compile).
// The words come from the German side of the Debian German-English word list
// when it is installed, else from a built-in sample.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/SortKeyBuilder.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr std::size_t kWordCount = 5000;

// "Haus {n}; Häuser {pl} | ... :: house" -> "Haus": the first German term,
// its grammar and usage notes left out.
std::string FirstTerm(const std::string& line) {
  std::string term = line.substr(0, line.find(" ::"));
  term = term.substr(0, term.find(';'));
  term = term.substr(0, term.find('|'));
  term = term.substr(0, term.find(" {"));
  term = term.substr(0, term.find(" ["));
  while (!term.empty() && term.back() == ' ') term.pop_back();
  return term;
}

std::vector<std::string> GermanWords() {
  std::vector<std::string> lines;
  std::ifstream in("/usr/share/trans/de-en");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(std::move(line));
  std::vector<std::string> words;
  if (lines.size() >= kWordCount) {
    const std::size_t step = lines.size() / kWordCount;
    for (std::size_t i = 0; i < lines.size() && words.size() < kWordCount; i += step) {
      std::string term = platform::Utf8To1252(FirstTerm(lines[i]));
      if (!term.empty()) words.push_back(std::move(term));
    }
    return words;
  }
  const char* sample[] = {"Stra\xDF" "e", "\xC4pfel", "\xD6lfass", "Heinrich IV", "50%", "12\xB0",
                          "3x4", "St. Anton", "Haus [n]", "Fu\xDF" "ballspiel", "Gr\xFC\xDF" "e",
                          "M\xFC" "ller", "1.000 Jahre", "Abk\xFC" "rzung", "Tor{u}u/Gate"};
  for (std::size_t i = 0; words.size() < kWordCount; ++i) {
    std::string word = sample[i % std::size(sample)];
    if (i % 3 == 0) word.append(" ").append(std::to_string(i));
    words.push_back(std::move(word));
  }
  return words;
}

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = GermanWords();
  return words;
}

// One short-lived builder per key, as the engine and the compiler call it.
void BM_GetSortKey(benchmark::State& state) {
  const auto& words = Words();
  std::size_t i = state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetSortKey("DE", words[i % words.size()]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetSortKey)->Threads(1)->Threads(2);

// One builder kept for all keys: the cost of the rules alone.
void BM_MakeSortKey(benchmark::State& state) {
  const auto& words = Words();
  CSortKeyBuilder builder;
  builder.SetFlags(1);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(builder.MakeSortKey(words[i % words.size()], "DE"));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeSortKey);

// The whole word list, once per iteration.
void BM_GetSortKeyWordList(benchmark::State& state) {
  const auto& words = Words();
  for (auto _ : state)
    for (const std::string& word : words) benchmark::DoNotOptimize(GetSortKey("DE", word));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_GetSortKeyWordList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
