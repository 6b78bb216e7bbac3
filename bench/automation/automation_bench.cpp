// Round trips of automation calls to an out-of-process server (the test
// server, registered in a temporary registry): each benchmark reports the
// median and the 99th percentile of single calls besides the mean.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/automation/OleDispatchDriver.h"
#include "platform/process/ChildProcess.h"

namespace {

using platform::CVariant;
namespace fs = std::filesystem;

// A private registry and socket folder, with the test server registered.
class Environment {
 public:
  Environment() {
    m_dir = "/tmp/kab" + std::to_string(::getpid());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "reg");
    fs::create_directories(m_dir / "run");
    fs::permissions(m_dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("KELMORAD_REGISTRY_DIR", (m_dir / "reg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    const pid_t pid = platform::SpawnDetached(AUTOMATION_TEST_SERVER, {"-RegServer"});
    int status = 0;
    m_ok = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Environment() { fs::remove_all(m_dir); }
  bool Ok() const { return m_ok; }

 private:
  fs::path m_dir;
  bool m_ok = false;
};

Environment& Env() {
  static Environment environment;
  return environment;
}

template <typename Call>
void Measure(benchmark::State& state, Call call) {
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!call()) {
      state.SkipWithError("call failed");
      return;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

bool MakeObject(benchmark::State& state, COleDispatchDriver& object) {
  platform::HRESULT hr = platform::S_OK;
  if (!Env().Ok() || !object.CreateDispatch("KelmoradTest.Counter", &hr)) {
    state.SkipWithError(("cannot create the object: " + platform::HResultText(hr)).c_str());
    return false;
  }
  return true;
}

// Add(20, 22) by DISPID: two numbers in, one number out.
void BM_InvokeByDispid(benchmark::State& state) {
  COleDispatchDriver object;
  if (!MakeObject(state, object)) return;
  CVariant result;
  Measure(state, [&] {
    return object.InvokeHelper(2, platform::wire::DISPATCH_METHOD, platform::VT_I4, &result,
                               {CVariant(20), CVariant(22)}) == platform::S_OK;
  });
}
BENCHMARK(BM_InvokeByDispid);

// A script's call: text arguments coerced by the server, the name looked up
// once and remembered.
void BM_InvokeByName(benchmark::State& state) {
  COleDispatchDriver object;
  if (!MakeObject(state, object)) return;
  const std::vector<CVariant> args = {CVariant("20"), CVariant("22")};
  CVariant result;
  Measure(state, [&] {
    return object.InvokeByName("add", platform::wire::DISPATCH_METHOD | platform::wire::DISPATCH_PROPERTYGET,
                               platform::VT_BSTR, &result, args) == platform::S_OK;
  });
}
BENCHMARK(BM_InvokeByName);

// Echo of a text of the given size (a search reply is a few KiB).
void BM_EchoText(benchmark::State& state) {
  COleDispatchDriver object;
  if (!MakeObject(state, object)) return;
  const CVariant text(std::string(static_cast<std::size_t>(state.range(0)), 'a'));
  CVariant result;
  Measure(state, [&] {
    return object.InvokeHelper(1, platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result, {text}) ==
           platform::S_OK;
  });
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_EchoText)->Arg(16)->Arg(4096)->Arg(256 * 1024);

// Creating and releasing an object in a running server (a web page's
// object per request); a second object keeps the server alive.
void BM_CreateRelease(benchmark::State& state) {
  COleDispatchDriver keeper;
  if (!MakeObject(state, keeper)) return;
  Measure(state, [&] {
    COleDispatchDriver object;
    return object.CreateDispatch("KelmoradTest.Counter");
  });
}
BENCHMARK(BM_CreateRelease);

}  // namespace

BENCHMARK_MAIN();
