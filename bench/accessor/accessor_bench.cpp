// accessor_bench: how long callers wait on the accessor.
//   1. a property read (LoginFinished by DISPID) through the automation stand-in;
//   2. a search through the accessor to DictHost on loopback: Search, polling
//      SearchFinished without pause, then GetSearchResult("").
// Prints count, median and 99th percentile in microseconds, and the CPU count.
//   accessor_bench [--calls N] [--searches N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/ProcessSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::CVariant;
using platform::FAILED;
using platform::SUCCEEDED;

// Sorts the caller's samples in place, so their time order is lost. The values are picked by
// index: of 2000 samples the median is at index 1000 and the 99th percentile at index 1980.
void Report(const char* name, std::vector<double>& micros) {
  if (micros.empty()) {
    std::printf("%-44s no samples\n", name);
    return;
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  std::printf("%-44s n=%zu median=%.1f us p99=%.1f us\n", name, micros.size(), median, p99);
}

// Times each call separately and stops at the first one that fails, without recording it. Earlier
// samples stay in the vector, so the caller can still report them. Space is reserved first to keep
// reallocation out of the loop.
bool Measure(int count, std::vector<double>& micros, const std::function<bool()>& call) {
  micros.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!call()) return false;
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 20000, searches = 2000;
  // Options are read as pairs of name and value, so a last name without a value is ignored. A
  // value that is no number becomes 0, which gives "no samples".
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--calls") == 0) calls = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--searches") == 0) searches = std::atoi(argv[i + 1]);
  }
  accessor_test::NetworkSetup setup("bench");
  if (!setup.Start()) {
    std::fprintf(stderr, "DictHost did not start: %s\n", setup.host.ErrorOutput().c_str());
    return 1;
  }
  // Registration has to come before CreateDispatch, which finds the server by its registered name.
  if (accessor_test::RunProgram((setup.Program() / "KelmoradAccessor").string(), {"-RegServer"}) != 0) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }
  COleDispatchDriver object;
  // Declared after the object it refers to, so it is destroyed first, while that object still
  // exists.
  accessor_test::ServerReaper reaper(object);
  if (!object.CreateDispatch("KelmoradAccessor2012.COMConnection2012")) {
    std::fprintf(stderr, "cannot create the object\n");
    return 1;
  }
  // An empty text from Login means only that the login was accepted; the flag tells when it is
  // done. The property benchmark below depends on this, since it counts any value but 1 as a
  // failure.
  if (!accessor_test::CallText(object, "Login", {"BOOK"}).empty() || !accessor_test::WaitFlag(object, "LoginFinished")) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  std::printf("nproc=%u\n", std::thread::hardware_concurrency());

  std::vector<double> roundTrips;
  CVariant value;
  const bool callsOk = Measure(calls, roundTrips, [&] {
    return platform::SUCCEEDED(object.GetProperty(0x07, platform::VT_I4, value)) && value.I4() == 1;
  });
  Report("property read (LoginFinished)", roundTrips);

  std::vector<double> searchTimes;
  // One sample covers the whole wait: starting the search, every poll and fetching the result. A
  // failed call, an error text or an empty result ends the series.
  const bool searchesOk = Measure(searches, searchTimes, [&] {
    CVariant error;
    if (FAILED(object.InvokeHelper(0x0B, platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &error,
                                   {CVariant("DE"), CVariant("Haus"), CVariant(""), CVariant("up"), CVariant(""),
                                    CVariant(""), CVariant(std::int32_t{10})})) ||
        !error.Text().empty()) {
      return false;
    }
    const auto end = Clock::now() + std::chrono::seconds(15);
    // Polls without sleeping, so that no sleep interval is added to the sample. The deadline is
    // checked after the flag, so a search found finished on the last poll still counts.
    for (;;) {
      CVariant finished;
      if (FAILED(object.GetProperty(0x0C, platform::VT_I4, finished))) return false;
      if (finished.I4() == 1) break;
      if (Clock::now() > end) return false;
    }
    CVariant result;
    return SUCCEEDED(object.InvokeHelper(0x0D, platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result,
                                         {CVariant("")})) &&
           !result.Text().empty();
  });
  Report("search to DictHost (Search..result read)", searchTimes);
  // Both series run and are reported even if the first one broke off; the exit code is 0 only when
  // both completed.
  return callsOk && searchesOk ? 0 : 1;
}
