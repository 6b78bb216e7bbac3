// Load time and memory of the dictionary engine's set-up for the full
// German-English sets, and the time to compile them.
//
//   kelmorad-bench-fileset [--source LIST] [--data FOLDER] [--compile] [--runs N]
//
// The sets are compiled into FOLDER (default: the build's data folder) when
// they are missing or --compile is given. Each load runs in a child process
// of its own, so its resident memory (VmRSS after Init, VmHWM) is that of one
// engine alone. Goals: Init under 200 ms and under 64 MB per set.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/RVMediumMemory.h"
#include "tools/dictc/Compiler.h"

namespace {

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// User and system CPU time of the process so far (all threads), in ms: a
// figure that a busy machine does not inflate as much as the wall clock.
double CpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Runs in a child: loads the set and prints the figures.
int LoadOnce(const std::string& folder, const std::string& language) {
  const long rssBefore = StatusKb("VmRSS");
  const double cpuStart = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  CRVMediumMemory engine;
  engine.SetProgramFolder(folder);
  const bool ok = engine.Init("<xml><language id=\"" + language + "\" file=\"Kelmorad2012" + language +
                              "\" nostaticdicts=\"1\">bench</language></xml>");
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  const double cpu = CpuMs() - cpuStart;
  const long rss = StatusKb("VmRSS");
  const long hwm = StatusKb("VmHWM");
  std::printf("%s: Init %s in %.1f ms (CPU %.1f ms), %d entries, %zu base forms; VmRSS %.1f MB (+%.1f MB), VmHWM %.1f MB\n",
              language.c_str(), ok ? "ok" : "FAILED", ms, cpu, engine.GetIndexCount(), engine.GetBaseFormCount(),
              rss / 1024.0, (rss - rssBefore) / 1024.0, hwm / 1024.0);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source = "/usr/share/trans/de-en";
  std::string data = std::string(KELMORAD_BINARY_DIR) + "/data";
  bool compile = false;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--source" && i + 1 < argc) source = argv[++i];
    else if (arg == "--data" && i + 1 < argc) data = argv[++i];
    else if (arg == "--compile") compile = true;
    else if (arg == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: %s [--source LIST] [--data FOLDER] [--compile] [--runs N]\n", argv[0]);
      return 2;
    }
  }
  // The engine's trace settings come from the registry; keep the user's alone.
  if (!std::getenv("KELMORAD_REGISTRY_DIR")) {
    const std::string registry = data + "/bench-registry";
    std::filesystem::create_directories(registry);
    ::setenv("KELMORAD_REGISTRY_DIR", registry.c_str(), 1);
  }
  // Compiling runs in a child as well, so the loads start from a small process.
  if (compile || !std::filesystem::exists(data + "/Kelmorad2012EN.TRN")) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
      for (const std::string language : {"DE", "EN"}) {
        dictc::CompileOptions options;
        options.source = source;
        options.languages = {language};
        options.outFolder = data;
        // The full list has headwords over the record limit: leave them out.
        options.skipUncodable = true;
        const auto start = std::chrono::steady_clock::now();
        const auto result = dictc::Compile(options);
        if (!result.ok) {
          std::fprintf(stderr, "compile failed: %s\n", result.error.c_str());
          ::_exit(1);
        }
        std::printf("%s: compiled %zu entries in %.1f s\n", language.c_str(), result.sets[0].second.written,
                    Ms(std::chrono::steady_clock::now() - start) / 1000.0);
      }
      std::fflush(stdout);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  std::fflush(stdout);
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    for (const std::string language : {"DE", "EN"}) {
      const pid_t child = ::fork();
      if (child == 0) {
        std::fflush(stdout);
        const int rc = LoadOnce(data, language);
        std::fflush(stdout);
        ::_exit(rc);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
