// Multi-word search on the full German-English set: one request of a
// three-word phrase, with its notes, word lookups and shorter forms, as the
// server answers it. Goal: under 1 ms per request.
//
// The set is read from the build's data folder (the demo data) and compiled
// there from /usr/share/trans/de-en when it is missing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/RVMediumMemory.h"
#include "tools/dictc/Compiler.h"

namespace {

const std::string kData = std::string(KELMORAD_BINARY_DIR) + "/data";

// The engine; `hostDriven` gives a second one in DictHost's mode
// (host-driven change detection).
CRVMediumMemory* Engine(bool hostDriven = false) {
  const auto load = [hostDriven] {
    // The engine's trace settings come from the registry; keep the user's alone.
    if (!std::getenv("KELMORAD_REGISTRY_DIR")) {
      const std::string registry = kData + "/bench-registry";
      std::filesystem::create_directories(registry);
      ::setenv("KELMORAD_REGISTRY_DIR", registry.c_str(), 1);
    }
    if (!std::filesystem::exists(kData + "/Kelmorad2012DE.TRN")) {
      dictc::CompileOptions options;
      options.source = "/usr/share/trans/de-en";
      options.languages = {"DE"};
      options.outFolder = kData;
      // The full list has headwords over the record limit: leave them out.
      options.skipUncodable = true;
      const auto result = dictc::Compile(options);
      if (!result.ok) std::fprintf(stderr, "compile failed: %s\n", result.error.c_str());
    }
    auto loaded = std::make_unique<CRVMediumMemory>();
    loaded->SetProgramFolder(kData);
    if (!loaded->Init("<xml><language id=\"DE\" file=\"Kelmorad2012DE\" nostaticdicts=\"1\">bench</language></xml>"))
      loaded.reset();
    if (loaded && hostDriven) loaded->SetHostDrivenRefresh(true);
    return loaded;
  };
  if (hostDriven) {
    static const std::unique_ptr<CRVMediumMemory> host = load();
    return host.get();
  }
  static const std::unique_ptr<CRVMediumMemory> plain = load();
  return plain.get();
}

std::string Request(const std::string& phrase) {
  return "<xml><command type=\"searchmw\"><language>DE</language><word>" + phrase +
         "</word><direction>up</direction><startid></startid><userstartid></userstartid>"
         "<results>100</results><useddics>3</useddics></command></xml>";
}

void SearchPhrase(benchmark::State& state, const std::string& phrase, bool hostDriven = false) {
  CRVMediumMemory* engine = Engine(hostDriven);
  if (engine == nullptr) {
    state.SkipWithError("the German-English set could not be loaded");
    return;
  }
  const std::string request = Request(phrase);
  std::string reply;
  for (auto _ : state) {
    engine->SearchMW(request, reply, 1);
    benchmark::DoNotOptimize(reply);
  }
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

// Three words, each found, with shorter forms to try.
BENCHMARK_CAPTURE(SearchPhrase, geld_und_gut, std::string("Geld und Gut"));
BENCHMARK_CAPTURE(SearchPhrase, haus_und_hof, std::string("Haus und Hof"));
BENCHMARK_CAPTURE(SearchPhrase, ein_schoenes_haus, std::string("ein sch\xF6nes Haus"));
// Longer words: more shorter forms.
BENCHMARK_CAPTURE(SearchPhrase, compound_words, std::string("Bahnhofstra\xDF" "e Stadtverwaltung Kraftfahrzeug"));
// The same on the host-driven engine.
BENCHMARK_CAPTURE(SearchPhrase, haus_und_hof_host, std::string("Haus und Hof"), true);
BENCHMARK_CAPTURE(SearchPhrase, compound_words_host, std::string("Bahnhofstra\xDF" "e Stadtverwaltung Kraftfahrzeug"), true);
// A hostile request: a word of 1000 letters uses up the lookup budget.
BENCHMARK_CAPTURE(SearchPhrase, hostile, std::string(1000, 'x') + " " + std::string(20, 'y'));

}  // namespace

BENCHMARK_MAIN();
