/*
 * Finds windows by title text and processes by program name. Both searches clear a member list,
 * walk a directory (the message bus or a proc tree) and let a per-item handler add the matches,
 * which are then appended to the caller's vector. Search text and matches live in members, so one
 * instance cannot run two searches of the same kind at once.
 */
#include "foundation/install/ProcessFinder.h"

#include "foundation/install/ProcessTable.h"
#include "platform/fs/Locations.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageBus.h"

namespace {

// Window titles are read as far as a title buffer of 260 characters holds.
constexpr std::size_t kMaxWindowTitle = 259;

bool ProcessStep(pid_t processId, std::uint16_t task, const char* exePath, void* data) {
  return static_cast<CProcessFinder*>(data)->OnProcess(processId, task, exePath);
}

}  // namespace

bool EnumAllProcesses(ProcessCallback callback, void* data) { return EnumAllProcessesIn("/proc", callback, data); }

// False only when the process ids cannot be listed; a callback that stops the walk early still
// gives true.
bool EnumAllProcessesIn(const std::filesystem::path& procRoot, ProcessCallback callback, void* data) {
  std::vector<pid_t> ids;
  if (!ListProcessIds(procRoot, ids)) return false;
  for (const pid_t pid : ids) {
    ProcessEntry entry;
    if (!ReadProcessEntry(procRoot, pid, entry)) continue;  // gone, or a zombie
    const std::string& name = entry.exePath.empty() ? entry.argv0 : entry.exePath;
    // The name points into this round's `entry`, so a callback that keeps it must copy it.
    if (!callback(pid, 0, name.c_str(), data)) break;
  }
  return true;
}

CProcessFinder::CProcessFinder(std::filesystem::path procRoot, platform::CMessageBus* bus)
    : m_procRoot(std::move(procRoot)), m_bus(bus != nullptr ? bus : &platform::CMessageBus::Instance()) {}

CProcessFinder::~CProcessFinder() = default;

int CProcessFinder::FindWindows(std::vector<platform::WindowHandle>& windows, std::string_view title) {
  m_title = std::string(title);
  m_windows.clear();
  std::vector<platform::BusWindow> directory;
  m_bus->EnumWindows(directory);
  for (const platform::BusWindow& window : directory) {
    if (!OnWindow(window)) break;
  }
  windows.insert(windows.end(), m_windows.begin(), m_windows.end());
  // Counts the whole vector, including handles the caller had already put in.
  return static_cast<int>(windows.size());
}

bool CProcessFinder::OnWindow(const platform::BusWindow& window) {
  const std::string_view title = std::string_view(window.title).substr(0, kMaxWindowTitle);
  // Case matters here, and an empty title matches every window.
  if (title.find(m_title) != std::string_view::npos) m_windows.push_back(window.handle);
  return true;
}

int CProcessFinder::FindProcesses(std::vector<pid_t>& processes, std::string_view exeName) {
  // "DictHost.exe" becomes "DICTHOST"; with both sides in upper case, the comparison ignores case.
  m_exeName = platform::MakeUpper1252(platform::ProgramFileName(exeName));
  m_processes.clear();
  EnumAllProcessesIn(m_procRoot, &ProcessStep, this);
  processes.insert(processes.end(), m_processes.begin(), m_processes.end());
  return static_cast<int>(processes.size());
}

bool CProcessFinder::OnProcess(pid_t processId, std::uint16_t /*task*/, std::string_view exePath) {
  // Program files on Linux have no ".EXE" that ends a match at the file name,
  // so only the file name is compared: "KELMORAD" must not find every program
  // below /opt/Kelmorad2012.
  const std::string name = platform::MakeUpper1252(ProgramFileOf(std::string(exePath)));
  // A substring is enough: "DICTHOST" also finds "dicthost2".
  if (processId != 0 && name.find(m_exeName) != std::string::npos) m_processes.push_back(processId);
  return true;
}
