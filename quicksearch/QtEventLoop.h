#pragma once
// CQtEventLoop: IEventLoop on the Qt event loop of the calling thread. The
// prescribed pauses are plain sleeps; their total is kept, so a benchmark can
// tell the tool's own time from the waits it prescribes.
#include <cstdint>

#include "quicksearch/Desktop.h"

class CQtEventLoop : public IEventLoop {
 public:
  void PumpMessages() override;
  void Sleep(int milliseconds) override;
  void Idle() override;
  std::int64_t Seconds() override;

  // Milliseconds slept since construction or the last reset.
  std::int64_t GetSleptMs() const { return m_sleptMs; }
  void ResetSlept() { m_sleptMs = 0; }

 private:
  std::int64_t m_sleptMs = 0;
};
