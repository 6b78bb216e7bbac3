/*
 * Builds a wait that sleeps on the calling thread; 300 polls mean at most 301 checks, the first
 * before sleeping.
 */
#include "client/UserDicServices.h"

#include <thread>

PollWait SleepingPollWait(std::chrono::milliseconds period, int maxPolls) {
  return [period, maxPolls](const std::function<bool()>& finished) {
    if (finished()) return true;
    for (int poll = 0; poll < maxPolls; ++poll) {
      std::this_thread::sleep_for(period);
      if (finished()) return true;
    }
    return false;
  };
}
