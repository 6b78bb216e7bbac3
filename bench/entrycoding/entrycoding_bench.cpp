// Cost of one entry's stored text: decoding (every result of a search),
// marking a like pattern (every result of a like-pattern search) and encoding.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/CodeTable.h"
#include "engine/EntryCoder.h"

namespace {

// A typical entry: a German headword with its gender and a translation of a
// few lines with region markers.
const std::string kHeadword = "Entwicklungsgeschwindigkeit {gf}g";
const std::string kTranslation =
    "speed of development|rate of development|development speed {bUS}b|pace of development {bGB}b";

struct Setup {
  CCodeTable table;
  CBlowfish cipher;
  std::string stored;
  explicit Setup(bool compressed) {
    if (compressed) LoadStaticCodeTables(&table, nullptr, nullptr, nullptr);
    table.BuildExpansionTable();
    cipher.SetKey(std::string_view("benchmark key"));
    CEntryCoder(table, cipher).EncodeWordTrans(kHeadword, kTranslation, stored);
  }
};

void BM_DecodeWordTrans(benchmark::State& state) {
  const Setup setup(state.range(0) != 0);
  const CEntryCoder coder(setup.table, setup.cipher);
  std::string headword, translation;
  for (auto _ : state) {
    coder.DecodeWordTrans("ENTWICKLUNGSGESCHWINDIGKEIT", setup.stored, headword, translation);
    benchmark::DoNotOptimize(translation.data());
  }
  state.SetLabel(state.range(0) ? "German list" : "uncompressed");
}
BENCHMARK(BM_DecodeWordTrans)->Arg(0)->Arg(1);

void BM_MarkLikePatternEncoded(benchmark::State& state) {
  const Setup setup(true);
  const CEntryCoder coder(setup.table, setup.cipher);
  for (auto _ : state) {
    std::string stored = setup.stored;
    benchmark::DoNotOptimize(coder.MarkLikePatternEncoded("ENTWICKLUNGSGESCHWINDIGKEIT", stored, "geschwindigkeit",
                                                          "GESCHWINDIGKEIT"));
  }
}
BENCHMARK(BM_MarkLikePatternEncoded);

void BM_EncodeWordTrans(benchmark::State& state) {
  const Setup setup(true);
  const CEntryCoder coder(setup.table, setup.cipher);
  std::string stored;
  for (auto _ : state) {
    coder.EncodeWordTrans(kHeadword, kTranslation, stored);
    benchmark::DoNotOptimize(stored.data());
  }
}
BENCHMARK(BM_EncodeWordTrans);

}  // namespace
