/*
 * Builds an id from the time text and a counter, stepping the counter until the caller's test
 * finds the id free or it reaches 999999.
 */
#include "engine/UserIdCounter.h"

#include <cstdio>

#include "engine/UserDicFormat.h"

std::string CUserIdCounter::Next(const std::string& timeText, const std::function<bool(const std::string&)>& taken) {
  if (timeText != m_time) {
    m_time = timeText;
    m_counter = 0;
  }
  std::string id;
  do {
    char counter[16];
    std::snprintf(counter, sizeof counter, "%04d", ++m_counter);
    id = userdic_format::FileSafeId(timeText + counter);
  } while (taken(id) && m_counter < 999999);
  return id;
}
