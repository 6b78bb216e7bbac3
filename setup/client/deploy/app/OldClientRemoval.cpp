// The uninstaller of an older client (KELMORAD_STANDIN_NAME) that the client
// setup carries and runs before it installs: nothing of those clients exists
// on this platform, so it prints its name and arguments and ends with 0.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("%s", KELMORAD_STANDIN_NAME);
  for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
  std::printf("\n");
  return 0;
}
