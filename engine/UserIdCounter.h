#pragma once
// CUserIdCounter: the ids of new user entries. An id is the 12-digit time
// text followed by a counter ("%04d", from 1 for each new time text), as the
// store file keeps it (userdic_format::FileSafeId). Not thread-safe: its
// owner serialises the calls.
#include <functional>
#include <string>

class CUserIdCounter {
 public:
  // The next id for `timeText` that `taken` does not know; after 999999 the
  // last one tried, taken or not.
  std::string Next(const std::string& timeText, const std::function<bool(const std::string&)>& taken);

 private:
  std::string m_time;  // the time text the counter counts for
  int m_counter = 0;
};
