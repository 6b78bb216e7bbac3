// Merging a batch of changes into a user dictionary of 10,000 entries and
// saving it (goal: a save under 50 ms), plus loading it and building it.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/UserDicStore.h"

namespace {

namespace fs = std::filesystem;

// Four benchmarks time a user dictionary store, starting from the same generated entries each
// time. Each takes its path in a per-process folder, does its timed work in the state loop and
// removes the folder afterwards, so the next benchmark, or a repeated call of the same one, starts
// without old files.
constexpr int kEntries = 10000;

fs::path BenchFile() {
  const fs::path dir = fs::temp_directory_path() / ("kelmorad-udic-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / "userdeen.txt";
}

// The factor 7919 scatters the numbers, and as 100003 is prime, indexes below it all give
// different numbers, so no word repeats. Index 13 takes stem 5 and 102947 % 100003 = 2944, hence
// "Zug2944".
std::string Word(int i) {
  // Spread over the alphabet, with some 1252 letters, as real words are.
  static const char* const kStems[] = {"Haus", "Baum", "Stra\xDF" "e", "\xC4pfel", "M\xFChle", "Zug", "Kind", "Wort"};
  return std::string(kStems[i % 8]) + std::to_string(i * 7919 % 100003);
}

std::unique_ptr<CUserDicStore> FilledStore(const fs::path& file) {
  auto store = std::make_unique<CUserDicStore>();
  store->SetFile(file, "DE", "EN");
  for (int i = 0; i < kEntries; ++i) {
    store->AddEntry(store->MakeNewId("160219153000"), 0, Word(i), "n", "word " + std::to_string(i),
                    "noun, translated " + std::to_string(i));
  }
  return store;
}

void BM_Save10k(benchmark::State& state) {
  const fs::path file = BenchFile();
  auto store = FilledStore(file);
  for (auto _ : state) {
    if (!store->Save()) state.SkipWithError(store->LastProblem().c_str());
  }
  // Read before the folder is removed, since file_size throws when the file is missing.
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_Save10k)->Unit(benchmark::kMillisecond);

// One changeuserwords-like command: lock, 20 inserts, 5 updates, 5 deletes, save.
void BM_MergeBatchAndSave10k(benchmark::State& state) {
  const fs::path file = BenchFile();
  auto store = FilledStore(file);
  store->Save();
  int round = 0;
  for (auto _ : state) {
    ++round;
    if (!store->Lock(5000)) state.SkipWithError("lock");
    // Round 1 gives "171000000001", twelve digits like the time FilledStore passes.
    const std::string time = "17" + std::to_string(1000000000 + round);
    for (int k = 0; k < 20; ++k) {
      store->AddEntry(store->MakeNewId(time), 0, "Neu" + std::to_string(round * 100 + k), "", "new", "");
    }
    for (int k = 0; k < 5; ++k) {
      // Taken modulo the current count, the index stays in range as the store changes size. An
      // update puts its entry back under the same id, so a round grows the store by 20 - 5 = 15
      // entries.
      const std::string id = store->GetId((round * 37 + k * 101) % store->GetCount());
      store->DeleteEntry(id);
      store->AddEntry(id, 1, "Ge\xE4ndert" + std::to_string(round * 10 + k), "", "changed", "");
    }
    for (int k = 0; k < 5; ++k) store->DeleteEntry(store->GetId((round * 53 + k * 211) % store->GetCount()));
    if (!store->Save()) state.SkipWithError(store->LastProblem().c_str());
    store->Unlock();
  }
  state.counters["entries"] = store->GetCount();
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_MergeBatchAndSave10k)->Unit(benchmark::kMillisecond);

void BM_Load10k(benchmark::State& state) {
  const fs::path file = BenchFile();
  FilledStore(file)->Save();
  for (auto _ : state) {
    // A new store each round makes Load start from nothing, and its construction and destruction
    // are timed too.
    CUserDicStore store;
    store.SetFile(file, "DE", "EN");
    if (!store.Load() || store.GetCount() != kEntries) state.SkipWithError("load");
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_Load10k)->Unit(benchmark::kMillisecond);

// Adding 10,000 entries one by one, as an import does.
void BM_Build10k(benchmark::State& state) {
  const fs::path file = BenchFile();
  for (auto _ : state) {
    // The temporary store dies within the iteration, so freeing it counts as well; nothing is
    // saved here.
    benchmark::DoNotOptimize(FilledStore(file)->GetCount());
  }
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_Build10k)->Unit(benchmark::kMillisecond);

}  // namespace
