#include "setup/common/ProgramControl.h"

#include <unistd.h>

#include <atomic>

#include "client/shared/EndPrograms.h"
#include "client/shared/ProcessTable.h"
#include "platform/fs/Locations.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/WindowMessage.h"

namespace {

CSystemProgramControl g_system;
std::atomic<IProgramControl*> g_control{nullptr};

}  // namespace

int CSystemProgramControl::EndPrograms(const std::vector<std::string>& programNames) {
  EndProgramsOptions options;
  // The programs of this machine's installation live below the platform
  // root: below another root (a test machine) only its own copies are
  // ended, never those of the real machine.
  std::string root = platform::PlatformRoot().lexically_normal().string();
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (!root.empty()) {
    std::vector<pid_t> ids;
    ListProcessIds("/proc", ids);
    for (const pid_t pid : ids) {
      ProcessEntry entry;
      if (!ReadProcessEntry("/proc", pid, entry) || entry.exePath.empty()) continue;
      if (entry.exePath.compare(0, root.size() + 1, root + "/") != 0) options.spare.push_back(pid);
    }
  }
  return static_cast<int>(::EndPrograms(programNames, options).Found());
}

int CSystemProgramControl::RequestQuit(std::string_view title) {
  platform::CMessageBus& bus = platform::CMessageBus::Instance();
  std::vector<platform::BusWindow> windows;
  bus.EnumWindows(windows);
  int asked = 0;
  for (const platform::BusWindow& window : windows) {
    if (platform::WindowProcess(window.handle) == static_cast<std::uint32_t>(::getpid())) continue;
    if (window.title.find(title) == std::string::npos) continue;
    if (bus.PostMessage(window.handle, platform::WM_QUIT_REQUEST, 0, 0)) ++asked;
  }
  return asked;
}

IProgramControl& ProgramControl() {
  IProgramControl* control = g_control.load();
  return control != nullptr ? *control : g_system;
}

IProgramControl* SetProgramControl(IProgramControl* control) { return g_control.exchange(control); }
