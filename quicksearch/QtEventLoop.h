#pragma once
// CQtEventLoop: IEventLoop on the Qt event loop of the calling thread. The
// prescribed pauses are plain sleeps; their total is kept, so a benchmark can
// tell the tool's own time from the waits it prescribes. RunAside runs its
// work on a thread of its own while a local event loop handles the events
// but the user's input (painting, timers, the clipboard's requests, signals
// and hot keys go on; keys and clicks are handled once the work is done). On
// a thread other than the application object's it runs the work at once.
#include <cstdint>

#include "quicksearch/Desktop.h"

class CQtEventLoop : public IEventLoop {
 public:
  void PumpMessages() override;
  void Sleep(int milliseconds) override;
  void Idle() override;
  std::int64_t Seconds() override;
  void RunAside(const std::function<void()>& work) override;

  // Milliseconds slept since construction or the last reset.
  std::int64_t GetSleptMs() const { return m_sleptMs; }
  void ResetSlept() { m_sleptMs = 0; }

 private:
  std::int64_t m_sleptMs = 0;
};
