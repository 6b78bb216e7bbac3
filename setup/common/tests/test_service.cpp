// A service program for the tests: writes its arguments to args.txt in its
// working folder, then waits until it is told to stop (at most an hour, so
// a lost test service never stays).
#include <unistd.h>

#include <fstream>

int main(int argc, char** argv) {
  {
    std::ofstream args("args.txt");
    for (int i = 1; i < argc; ++i) args << (i > 1 ? " " : "") << argv[i];
    args << "\n";
  }
  for (int i = 0; i < 3600; ++i) ::sleep(1);
  return 0;
}
