/*
 * Resolves a class name to its CLSID and server program through registry default values, then
 * hands back a socket connected to that server. ConnectClassServer checks the program, takes the
 * per-class lock and tries to connect; only when nobody listens does it start the program and poll
 * the same socket. CLocalServer locks the same path before it shuts down, so a server does not
 * stop while a caller is connecting to its class.
 */
#include "platform/automation/Activation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/fs/FileLock.h"
#include "platform/fs/WinPath.h"
#include "platform/process/ChildProcess.h"
#include "platform/registry/Registry.h"

namespace platform {
namespace {

// Writes `out` only on success. The text ends at the first NUL, because stored strings may carry
// their terminator: "abc\0" gives "abc".
bool ReadDefault(std::string_view path, std::string& out) {
  RegistryKey key;
  if (RegistryKey::Open(HKEY_CLASSES_ROOT, path, key) != RegResult::Ok) return false;
  RegValueData value;
  if (key.QueryValue("", value) != RegResult::Ok) return false;
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return false;
  std::string text = value.data;
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  out = std::move(text);
  return true;
}

// The exit of each started server, set by the thread that reaps it.
struct SpawnState {
  std::atomic<bool> exited{false};
};

// The callback keeps its own reference to the state, so the reaping thread can still set it after
// the caller has returned and dropped its copy.
std::shared_ptr<SpawnState> SpawnServer(const std::string& program, pid_t& pid) {
  auto state = std::make_shared<SpawnState>();
  pid = SpawnReaped(program, {"-Embedding"}, [state](int) { state->exited = true; });
  if (pid < 0) return nullptr;
  return state;
}

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progId, std::string& clsid) {
  if (NormalizeClsid(progId, clsid)) return S_OK;
  // The name becomes part of a key path, so a backslash would select some deeper key; the text
  // read from CurVer gets the same check.
  if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  std::string text;
  if (!ReadDefault(std::string(progId) + "\\CLSID", text)) {
    std::string current;
    if (!ReadDefault(std::string(progId) + "\\CurVer", current) || current.find('\\') != std::string::npos ||
        !ReadDefault(current + "\\CLSID", text)) {
      return CO_E_CLASSSTRING;
    }
  }
  return NormalizeClsid(text, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT LocalServerPath(std::string_view clsid, std::string& path) {
  std::string normal;
  if (!NormalizeClsid(clsid, normal)) return CO_E_CLASSSTRING;
  // Keys are looked up without regard to case, so the stored spelling does not matter.
  if (!ReadDefault("CLSID\\" + normal + "\\LocalServer32", path) || path.empty()) return REGDB_E_CLASSNOTREG;
  return S_OK;
}

HRESULT ConnectClassServer(std::string_view clsid, std::chrono::milliseconds startTimeout, UniqueFd& out,
                           pid_t& serverPid) {
  std::string normal;
  if (!NormalizeClsid(clsid, normal)) return CO_E_CLASSSTRING;
  std::string program1252;
  if (HRESULT hr = LocalServerPath(normal, program1252); FAILED(hr)) return hr;
  const std::filesystem::path program = MapWindowsPath(program1252);
  if (!program.is_absolute()) return CO_E_SERVER_EXEC_FAILURE;
  // We would run it as ourselves: a program others may change is not started.
  struct stat st {};
  if (::stat(program.c_str(), &st) == 0 &&
      ((st.st_mode & S_IWOTH) != 0 || (st.st_uid != 0 && st.st_uid != ::geteuid()))) {
    return E_ACCESSDENIED;
  }

  std::filesystem::path folder;
  std::string error;
  if (!AutomationRuntimeFolder(folder, error)) return E_ACCESSDENIED;
  const std::filesystem::path socketPath = ServerSocketPath(folder, normal);

  // Counted from before the lock, so both waits share one budget: with 5000 ms allowed and 3000 ms
  // spent on the lock, 2000 ms remain for the server to start listening.
  const auto deadline = std::chrono::steady_clock::now() + startTimeout;
  FileLock lock(socketPath, startTimeout);
  if (!lock.Locked()) return RPC_E_TIMEOUT;

  UniqueFd fd;
  std::string connectError;
  ConnectResult result = ConnectLocal(socketPath, fd, &connectError);
  if (result == ConnectResult::Failed) {
    // No server could serve there either (a socket path no address can name):
    // the caller's only hint is this line.
    std::fprintf(stderr, "automation: %s\n", connectError.c_str());
    return CO_E_SERVER_EXEC_FAILURE;
  }
  if (result == ConnectResult::NoListener) {
    pid_t pid = -1;
    const auto state = SpawnServer(program.string(), pid);
    if (!state) return CO_E_SERVER_EXEC_FAILURE;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      result = ConnectLocal(socketPath, fd);
      if (result != ConnectResult::NoListener) break;
      if (state->exited) return CO_E_SERVER_EXEC_FAILURE;
      if (std::chrono::steady_clock::now() >= deadline) return RPC_E_TIMEOUT;
      std::this_thread::sleep_for(pause);
      // The pauses run 1, 2, 4, 8, 16, then 20 ms, so a quick start is noticed early.
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
  if (result != ConnectResult::Ok) return CO_E_SERVER_EXEC_FAILURE;
  // The process id comes from the connected peer, because the server may have been running already
  // and then nothing was started here.
  if (!CheckSocketPeer(fd.Get(), &serverPid)) return E_ACCESSDENIED;
  out = std::move(fd);
  return S_OK;
}

}  // namespace platform
