// Stand-in for the quick-search installer that DictHost carries and writes
// out for download: it holds the installer's server slot and prints the
// address the server filled in, without the blanks that pad it.
#include <cstdio>
#include <string>

// Volatile, so the text stays in the file where the server overwrites it.
extern "C" {
__attribute__((used)) volatile char g_serverSlot[] =
    "WOSWOSWOSserverserverserverserverserverserverserverserverserverserverserverserverserverserverWOSWOSWOS";
}

int main() {
  std::string text;
  for (std::size_t i = 0; i + 1 < sizeof g_serverSlot; ++i) text.push_back(g_serverSlot[i]);
  text.erase(text.find_last_not_of(' ') + 1);
  std::printf("%s\n", text.c_str());
  return 0;
}
