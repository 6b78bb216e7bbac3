#include "quicksearch/ServerSlot.h"

// Volatile, so the compiler keeps the text in the file where the installer
// overwrites it, and every read goes to the array.
extern "C" {
__attribute__((used)) volatile char g_quickSearchServerSlot[kServerSlotWidth + 1] =
    "QSQSQSserverserverserverserverserverserverserverserverserverserverserverserverserverserverserverserverserver"
    "serverserverserverserverQSQSQS";
}

static_assert(sizeof g_quickSearchServerSlot == kServerSlotWidth + 1, "the slot is 138 characters and its zero");

std::string ServerSlotPlaceholder() {
  std::string text = kServerSlotMarker;
  for (int i = 0; i < 21; ++i) text += "server";
  return text + kServerSlotMarker;
}

std::string ReadServerSlot() {
  std::string text;
  text.reserve(kServerSlotWidth);
  for (std::size_t i = 0; i < kServerSlotWidth; ++i) text.push_back(g_quickSearchServerSlot[i]);
  return text;
}

std::string ServerUrlFromSlot(std::string_view slotText) {
  std::string url(slotText);
  const std::size_t last = url.find_last_not_of(' ');
  url.erase(last == std::string::npos ? 0 : last + 1);
  if (url.find("http://") == std::string::npos && url.find("https://") == std::string::npos) url = "http://" + url;
  return url;
}
