// Prints the server address the quick-search tool takes from the slot in its
// program file; the slot tests patch copies of this program.
#include <cstdio>

#include "quicksearch/ServerSlot.h"

int main() {
  std::printf("%s\n", ServerUrlFromSlot(ReadServerSlot()).c_str());
  return 0;
}
