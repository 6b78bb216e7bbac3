// The stand-in for the quick-search tool KelmoradQuickSearch until the real
// one is built. It holds the tool's server slot (quicksearch/ServerSlot.h),
// so the quick-search installer fills it as it fills the real tool's, prints
// the address it finds there and, like the tray tool, runs until it is
// ended (SIGTERM or SIGINT), at most ten minutes, so a forgotten copy ends
// by itself.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "quicksearch/ServerSlot.h"

int main(int argc, char** argv) {
  std::printf("KelmoradQuickSearch (stand-in) %s", ServerUrlFromSlot(ReadServerSlot()).c_str());
  for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
  std::printf("\n");
  std::fflush(stdout);
  ::alarm(600);
  for (;;) ::pause();  // SIGTERM, SIGINT and SIGALRM end the process
}
