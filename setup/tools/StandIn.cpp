// A stand-in for one of the system's programs that is not built yet
// (KELMORAD_STANDIN_NAME): the setups carry, write and start it like the
// real one. It prints its name and arguments and ends with exit code 0.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("%s (stand-in)", KELMORAD_STANDIN_NAME);
  for (int i = 1; i < argc; ++i) std::printf(" %s", argv[i]);
  std::printf("\n");
  return 0;
}
