#pragma once
// CRunControl: the worker thread of the server setup's run, the cancel flag
// and the pause of the cancel question. CServerInstaller owns the one
// CRunControl: the window's thread starts, cancels, suspends and resumes the
// run; the worker thread's steps wait through it (a check point, a pause, a
// program they run) and so stop while the run is suspended.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CRunControl {
 public:
  CRunControl() = default;
  // Stop().
  ~CRunControl();
  CRunControl(const CRunControl&) = delete;
  CRunControl& operator=(const CRunControl&) = delete;

  // Starts `work` on the worker thread, once. False when a run was started
  // before.
  bool Start(std::function<void()> work);
  // Waits for the worker thread to end (nothing when there is none).
  void Wait();
  // Cancels a worker thread that still runs, lets it go on and waits for it.
  void Stop();

  // Sets the cancel flag; the running step fails at its next check point.
  void Cancel() { m_cancel.store(1); }
  int CancelFlag() const { return m_cancel.load(); }
  // The pause of the cancel question: the worker stops at its next call to
  // the user interface, check point or wait cycle until Resume.
  void Suspend();
  void Resume();

  // Waits while the run is suspended.
  void WaitWhileSuspended();
  // True when the cancel flag is set (after waiting out a suspension).
  bool IsCancelled();
  // Sleeps `pause`, in short slices that honour a suspension.
  void Pause(std::chrono::milliseconds pause);
  // Runs `program` (a Windows-style path text; "X.exe" names the program
  // file X) with `arguments`, hidden, and waits at most `seconds`, calling
  // `onCycle` (when given) once per wait cycle of about 500 ms after waiting
  // out a suspension. Returns the exit code, or 259 when it was killed for
  // the time or did not start.
  int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                 const std::function<void()>& onCycle);

 private:
  std::thread m_worker;
  bool m_workerStarted = false;
  std::atomic<int> m_cancel{0};
  std::mutex m_suspendMutex;
  std::condition_variable m_suspendChanged;
  bool m_suspended = false;
};
