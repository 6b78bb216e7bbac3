// A tiny carried program for the extraction tests: prints the text in its
// slot without the blanks that fill it up.
#include <cstdio>
#include <string>

// Volatile, so the compiler keeps the text in the file instead of folding it
// into the code; the extractor overwrites it there.
extern "C" {
__attribute__((used)) volatile char g_probeSlot[] = "PROBESLOTPROBESLOTPROBESLOTPROBESLOT";
}

int main() {
  std::string text;
  for (std::size_t i = 0; i + 1 < sizeof g_probeSlot; ++i) text.push_back(g_probeSlot[i]);
  text.erase(text.find_last_not_of(' ') + 1);
  std::printf("%s\n", text.c_str());
  return 0;
}
