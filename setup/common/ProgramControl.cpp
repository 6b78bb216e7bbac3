/*
 * Ends programs by name and asks windows to quit, behind an interface whose implementation can be
 * exchanged while the program runs. Callers reach it through ProgramControl, which gives the
 * installed control or, without one, the static system object.
 */
#include "setup/common/ProgramControl.h"

#include <unistd.h>

#include <atomic>

#include "foundation/install/EndPrograms.h"
#include "platform/fs/Locations.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/WindowMessage.h"

namespace {

CSystemProgramControl g_system;
// Null stands for g_system. The pointer is not owned, so an installed control has to outlive its
// use.
std::atomic<IProgramControl*> g_control{nullptr};

}  // namespace

int CSystemProgramControl::EndPrograms(const std::vector<std::string>& programNames) {
  return EndProgramsExcept(programNames, {});
}

int CSystemProgramControl::EndProgramsExcept(const std::vector<std::string>& programNames,
                                             const std::vector<pid_t>& spare) {
  EndProgramsOptions options;
  options.spare = spare;
  const std::filesystem::path root = platform::PlatformRoot();
  // Under "/" the restriction stays unset, and programs are matched wherever they are installed.
  if (root != "/") options.onlyBelow = root;
  return static_cast<int>(::EndPrograms(programNames, options).Found());
}

int CSystemProgramControl::RequestQuit(std::string_view title) {
  platform::CMessageBus& bus = platform::CMessageBus::Instance();
  std::vector<platform::BusWindow> windows;
  bus.EnumWindows(windows);
  int asked = 0;
  for (const platform::BusWindow& window : windows) {
    // Own windows are recognised by process id, so a matching title does not make the program ask
    // itself to quit.
    if (platform::WindowProcess(window.handle) == static_cast<std::uint32_t>(::getpid())) continue;
    if (window.title.find(title) == std::string::npos) continue;
    // Only requests that were posted count; the window may still be open when this returns.
    if (bus.PostMessage(window.handle, platform::WM_QUIT_REQUEST, 0, 0)) ++asked;
  }
  return asked;
}

IProgramControl& ProgramControl() {
  // Loaded once, so the null test and the use see the same pointer even if another thread swaps
  // the control.
  IProgramControl* control = g_control.load();
  return control != nullptr ? *control : g_system;
}

IProgramControl* SetProgramControl(IProgramControl* control) { return g_control.exchange(control); }
