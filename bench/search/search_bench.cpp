// Search speed on the full German-English set compiled from the Debian list:
// an exact search for a page of 20 entries (goal: median under 50 us) and a
// like-pattern search (goal: under 2 ms), each over a mix of words.
//
//   search_bench [--data FOLDER] [--source LIST] [benchmark options]
//
// The set is compiled into FOLDER (default: the build's data folder) when it
// is missing. Run a release build; report medians with
//   --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/XmlDoc.h"
#include "tools/dictc/Compiler.h"

namespace {

std::string g_data = std::string(KELMORAD_BINARY_DIR) + "/data";
std::string g_source = "/usr/share/trans/de-en";
std::unique_ptr<CRVMediumMemory> g_engine;
// The engine as DictHost serves with it: host-driven change detection.
std::unique_ptr<CRVMediumMemory> g_hostEngine;

bool LoadEngine() {
  // The engine reads its trace switch from the registry: keep the user's alone.
  if (!std::getenv("KELMORAD_REGISTRY_DIR")) {
    const std::string registry = g_data + "/bench-registry";
    std::filesystem::create_directories(registry);
    ::setenv("KELMORAD_REGISTRY_DIR", registry.c_str(), 1);
  }
  if (!std::filesystem::exists(g_data + "/Kelmorad2012DE.TRN")) {
    std::fprintf(stderr, "compiling %s into %s ...\n", g_source.c_str(), g_data.c_str());
    dictc::CompileOptions options;
    options.source = g_source;
    options.languages = {"DE"};
    options.outFolder = g_data;
    // The full list has headwords over the record limit: leave them out.
    options.skipUncodable = true;
    const auto result = dictc::Compile(options);
    if (!result.ok) {
      std::fprintf(stderr, "compile failed: %s\n", result.error.c_str());
      return false;
    }
  }
  for (auto* engine : {&g_engine, &g_hostEngine}) {
    *engine = std::make_unique<CRVMediumMemory>();
    (*engine)->SetProgramFolder(g_data);
    if (!(*engine)->Init("<xml><language id=\"DE\" file=\"Kelmorad2012DE\" nostaticdicts=\"1\">bench</language></xml>")) {
      std::fprintf(stderr, "cannot load the set in %s\n", g_data.c_str());
      return false;
    }
  }
  g_hostEngine->SetHostDrivenRefresh(true);
  std::fprintf(stderr, "%d entries\n", g_engine->GetIndexCount());
  return true;
}

std::string Request(const std::string& word, const std::string& pattern, const std::string& results) {
  return "<xml><command type=\"search\"><language>DE</language><searchword>" +
         XmlEscape(GetSortKey("DE", word)) + "</searchword><origsearchword>" + XmlEscape(word) +
         "</origsearchword><direction>up</direction><likepattern>" + XmlEscape(GetSortKey("DE", pattern)) +
         "</likepattern><origlikepattern>" + XmlEscape(pattern) + "</origlikepattern><startid></startid>"
         "<userstartid></userstartid><results>" + results + "</results><useddics>3</useddics></command></xml>";
}

void RunRequests(benchmark::State& state, const std::vector<std::string>& requests,
                 CRVMediumMemory* engine = g_engine.get()) {
  std::string reply;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    engine->Search(requests[i], reply, 1);
    bytes += reply.size();
    benchmark::DoNotOptimize(reply.data());
    if (++i == requests.size()) i = 0;
  }
  state.counters["reply_bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

// Exact search, one page of 20 entries, over words spread through the index
// (common German words, long and short buckets).
void BM_ExactSearch20(benchmark::State& state) {
  std::vector<std::string> requests;
  for (const char* word : {"Haus", "Baum", "gehen", "Schule", "Verantwortung", "Zug", "Abend", "sch\xF6n",
                           "Stra\xDF" "e", "Bank", "unter", "Vertrag", "Ei", "Quelle", "xylophon", "Arbeit"})
    requests.push_back(Request(word, "", "20"));
  RunRequests(state, requests);
}
BENCHMARK(BM_ExactSearch20)->Unit(benchmark::kMicrosecond);

// The same on the host-driven engine (DictHost's mode): no search looks at
// the disk to find out whether something changed.
void BM_ExactSearch20Host(benchmark::State& state) {
  std::vector<std::string> requests;
  for (const char* word : {"Haus", "Baum", "gehen", "Schule", "Verantwortung", "Zug", "Abend", "sch\xF6n",
                           "Stra\xDF" "e", "Bank", "unter", "Vertrag", "Ei", "Quelle", "xylophon", "Arbeit"})
    requests.push_back(Request(word, "", "20"));
  RunRequests(state, requests, g_hostEngine.get());
}
BENCHMARK(BM_ExactSearch20Host)->Unit(benchmark::kMicrosecond);

// Exact search that also marks a highlight text in every headword.
void BM_HighlightSearch20(benchmark::State& state) {
  std::vector<std::string> requests;
  for (const char* word : {"Haus|aus", "Baum|au", "Schule|ul", "Vertrag|rag"}) requests.push_back(Request(word, "", "20"));
  RunRequests(state, requests);
}
BENCHMARK(BM_HighlightSearch20)->Unit(benchmark::kMicrosecond);

// Like-pattern search from the start of the index, 20 entries: common
// patterns (the count stops early) and rare ones (both scans cover the index).
void BM_LikeSearch20(benchmark::State& state) {
  std::vector<std::string> requests;
  for (const char* pattern : {"haus", "ung", "xylo", "quarz", "pfeif", "tisch", "zwerg", "qu"})
    requests.push_back(Request("", pattern, "20"));
  RunRequests(state, requests);
}
BENCHMARK(BM_LikeSearch20)->Unit(benchmark::kMicrosecond);

void BM_LikeSearch20Host(benchmark::State& state) {
  std::vector<std::string> requests;
  for (const char* pattern : {"haus", "ung", "xylo", "quarz", "pfeif", "tisch", "zwerg", "qu"})
    requests.push_back(Request("", pattern, "20"));
  RunRequests(state, requests, g_hostEngine.get());
}
BENCHMARK(BM_LikeSearch20Host)->Unit(benchmark::kMicrosecond);

// Each pattern of the mix alone (BM_Like/<pattern>): a rare one makes the
// walk and the count run to the end of the index.
void RegisterSinglePatterns() {
  for (const char* pattern : {"haus", "ung", "xylo", "quarz", "pfeif", "tisch", "zwerg", "qu"}) {
    benchmark::RegisterBenchmark((std::string("BM_Like/") + pattern).c_str(),
                                 [pattern](benchmark::State& state) {
                                   RunRequests(state, {Request("", pattern, "20")});
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) g_data = argv[++i];
    else if (i > 0 && std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) g_source = argv[++i];
    else rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  if (!LoadEngine()) return 1;
  RegisterSinglePatterns();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_engine.reset();
  g_hostEngine.reset();
  return 0;
}
