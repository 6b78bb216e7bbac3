// dataholder_bench: what intranet pages wait for on the data holder.
//   1. load: the Init call that loads the three pairs the build compiled,
//      and the data holder's memory afterwards (resident and peak);
//   2. Search through the automation stand-in (a JavaScript result of 10
//      entries, every direction in turn) with 1 and with 8 callers, each
//      caller an object of its own: calls per second, median and 99th
//      percentile of one call.
//   dataholder_bench [--calls N]    (N calls per run, default 20000)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dataholder/DataHolder.h"
#include "dataholder/tests/dataholder_support.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::CVariant;

// A value of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon is part of the match, so a field whose name merely starts the same way is not
    // taken for this one. strtol skips the blanks after the colon and stops before the unit.
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// One search: the two language codes of its direction and the word to look up, later turned into a
// request text by main.
struct Query {
  const char* source;
  const char* target;
  const char* word;
};

// Common words of each direction (Windows-1252).
const Query kQueries[] = {
    {"GER", "ENG", "Haus"},  {"GER", "ENG", "Baum"},     {"GER", "ENG", "gehen"},   {"GER", "ENG", "Zeit"},
    {"ENG", "GER", "house"}, {"ENG", "GER", "tree"},     {"ENG", "GER", "time"},    {"ENG", "GER", "walk"},
    {"ENG", "FRA", "heart"}, {"ENG", "FRA", "water"},    {"ENG", "FRA", "book"},    {"ENG", "FRA", "go"},
    {"FRA", "ENG", "c\x9C" "ur"}, {"FRA", "ENG", "maison"}, {"FRA", "ENG", "eau"},  {"FRA", "ENG", "livre"},
    {"GER", "FRA", "Katze"}, {"GER", "FRA", "Junge"},    {"GER", "FRA", "Stra\xDF" "e"}, {"GER", "FRA", "Herz"},
    {"FRA", "GER", "chat"},  {"FRA", "GER", "gar\xE7on"}, {"FRA", "GER", "\xE9l\xE8ve"}, {"FRA", "GER", "rue"},
};

// Sends one prepared request and checks the answer's form as well as the call's status: a call
// that succeeds but whose text does not begin with "new Array(" counts as failed. The entries
// themselves are not examined.
bool SearchOnce(COleDispatchDriver& holder, const std::string& request) {
  CVariant result;
  const CVariant argument(request);
  const platform::HRESULT hr = holder.InvokeHelper(2, platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result,
                                                   std::span<const CVariant>(&argument, 1));
  return platform::SUCCEEDED(hr) && result.Text().rfind("new Array(", 0) == 0;
}

// Sorts the samples in place and picks by index, so `micros` must not be empty. With 20000 samples
// the median is element 10000 and the 99th percentile element 19800. The rate divides by the wall
// time of the whole run, not by the sum of the call times, which overlap when there are several
// callers.
void Report(const char* name, std::vector<double>& micros, double seconds) {
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  std::printf("%-28s calls=%zu  %.0f calls/s  median=%.1f us  p99=%.1f us\n", name, micros.size(),
              static_cast<double>(micros.size()) / seconds, median, p99);
}

// `callers` threads, each with an object of its own, share `calls` searches.
bool Run(int callers, int calls, const std::vector<std::string>& requests) {
  // The objects are created before the clock starts, so their creation is not part of the measured
  // rate.
  std::vector<COleDispatchDriver> objects(static_cast<std::size_t>(callers));
  for (auto& object : objects) {
    if (!object.CreateDispatch(kDataHolderProgId)) return false;
  }
  // One list per thread, all in place before the first thread starts: the threads need no lock,
  // and the references they take stay valid.
  std::vector<std::vector<double>> micros(static_cast<std::size_t>(callers));
  std::atomic<bool> failed{false};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < callers; ++c) {
    threads.emplace_back([&, c] {
      auto& own = micros[static_cast<std::size_t>(c)];
      own.reserve(static_cast<std::size_t>(calls / callers));
      // Callers take the searches in strides: with 8 callers, caller 0 does 0, 8, 16, 24 and so
      // on. As there are 24 requests, it repeats requests 0, 8 and 16, while the callers together
      // cover all of them.
      for (int i = c; i < calls; i += callers) {
        const auto before = Clock::now();
        if (!SearchOnce(objects[static_cast<std::size_t>(c)], requests[static_cast<std::size_t>(i) % requests.size()])) {
          // Ends this caller only; the others finish their share, and the run is rejected after
          // the join.
          failed = true;
          return;
        }
        own.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      }
    });
  }
  // The flag and the sample lists are read only after every thread has ended.
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (failed) return false;
  std::vector<double> all;
  for (const auto& own : micros) all.insert(all.end(), own.begin(), own.end());
  const std::string name = "Search, " + std::to_string(callers) + (callers == 1 ? " caller" : " callers");
  Report(name.c_str(), all, seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 20000;
  for (int i = 1; i + 1 < argc; i += 2) {
    // At least 8 calls, so that each of the eight callers has a sample; text that is not a number
    // also gives 8.
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::max(8, std::atoi(argv[i + 1]));
  }
  accessor_test::Environment env("dataholder-bench");
  const std::filesystem::path folder = env.Path() / "prog";
  if (!dataholder_test::LinkCompiledData(folder)) {
    std::fprintf(stderr, "no compiled dictionaries in %s (build the target dataholder-data)\n",
                 KELMORAD_DATAHOLDER_DATA);
    return 1;
  }
  dataholder_test::InstallProgram(folder);
  // Registration has to come before CreateDispatch, which finds the program by its ProgID.
  if (accessor_test::RunProgram((folder / "KelmoradASP2008Data").string(), {"-RegServer"}) != 0) {
    std::fprintf(stderr, "the data holder could not register\n");
    return 1;
  }

  COleDispatchDriver holder;
  // Declared after `holder`, so it is destroyed first, while the object it refers to still exists.
  accessor_test::ServerReaper reaper(holder);
  // Init loads all the pairs within a single call, so the limit is set before it.
  holder.SetCallTimeout(std::chrono::minutes(5));
  if (!holder.CreateDispatch(kDataHolderProgId)) {
    std::fprintf(stderr, "the data holder did not start\n");
    return 1;
  }
  const pid_t server = holder.ServerProcessId();
  const long before = StatusKb(server, "VmRSS");
  const auto start = Clock::now();
  const std::string init = accessor_test::CallText(holder, "Init", {""});
  const double loadSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (init != "<xml></xml>") {
    std::fprintf(stderr, "Init failed: %s\n", init.c_str());
    return 1;
  }
  std::printf("CPUs: %u\n", std::thread::hardware_concurrency());
  std::printf("load of GER_ENG, ENG_FRA, GER_FRA (Init): %.2f s\n", loadSeconds);
  std::printf("data holder memory: %ld kB before Init, %ld kB after (peak %ld kB)\n", before,
              StatusKb(server, "VmRSS"), StatusKb(server, "VmHWM"));

  std::vector<std::string> requests;
  for (const auto& q : kQueries) requests.push_back(dataholder_test::SearchRequest(q.source, q.target, "Std", q.word));
  // Each request runs once untimed: a failing one is named here, and the timed runs start with
  // every query already answered once.
  for (const std::string& request : requests) {
    if (!SearchOnce(holder, request)) {
      std::fprintf(stderr, "a search failed: %s\n", request.c_str());
      return 1;
    }
  }
  if (!Run(1, calls, requests) || !Run(8, calls, requests)) {
    std::fprintf(stderr, "a search failed\n");
    return 1;
  }
  std::printf("data holder memory after the searches: %ld kB\n", StatusKb(server, "VmRSS"));
  return 0;
}
