/*
 * Carries one run on a worker thread while another thread may hold or cancel it. Suspending sets a
 * flag under the mutex, and the worker blocks on the condition variable wherever it passes
 * WaitWhileSuspended; cancelling only sets an atomic flag, which the work has to ask for.
 */
#include "setup/server/RunControl.h"

#include <algorithm>

#include "setup/common/ChildProcess.h"
#include "setup/server/InstallerPaths.h"

CRunControl::~CRunControl() { Stop(); }

bool CRunControl::Start(std::function<void()> work) {
  // Stays set after the thread has ended, so an object serves one run.
  if (m_workerStarted) return false;
  m_workerStarted = true;
  m_worker = std::thread(std::move(work));
  return true;
}

void CRunControl::Wait() {
  if (m_worker.joinable()) m_worker.join();
}

void CRunControl::Stop() {
  if (m_worker.joinable()) {
    Cancel();
    // Without this a suspended worker would never wake and the join would hang. Cancel comes first
    // so that the worker finds the flag on waking.
    Resume();
    m_worker.join();
  }
}

void CRunControl::Suspend() {
  std::lock_guard<std::mutex> lock(m_suspendMutex);
  m_suspended = true;
}

void CRunControl::Resume() {
  {
    std::lock_guard<std::mutex> lock(m_suspendMutex);
    m_suspended = false;
  }
  m_suspendChanged.notify_all();
}

void CRunControl::WaitWhileSuspended() {
  std::unique_lock<std::mutex> lock(m_suspendMutex);
  m_suspendChanged.wait(lock, [this] { return !m_suspended; });
}

bool CRunControl::IsCancelled() {
  WaitWhileSuspended();
  return m_cancel.load() != 0;
}

void CRunControl::Pause(std::chrono::milliseconds pause) {
  // The end is fixed here, so suspended time counts: a 300 ms pause suspended for a second returns
  // right after Resume.
  const auto end = std::chrono::steady_clock::now() + pause;
  for (;;) {
    WaitWhileSuspended();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
  }
}

int CRunControl::RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                            const std::function<void()>& onCycle) {
  std::vector<std::string> argv{installer_paths::ProgramPath(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return setup::RunAndWaitArgv(argv, seconds, {}, [this, &onCycle] {
    WaitWhileSuspended();
    if (onCycle) onCycle();
  });
}
