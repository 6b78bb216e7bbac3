// A program of its own for the process tests, copied by them under the
// program names they need and started with argv. It ends by itself after two
// minutes at the latest.
//
//   process_test_peer sleep [--ignore-term | --exec-on-term <program>]
//       Prints "ready" once its SIGTERM handling is in place, then waits.
//       --ignore-term: SIGTERM does nothing. --exec-on-term: on SIGTERM it
//       becomes <program> (run with the argument "120").
//   process_test_peer end <program name>...
//       Ends the running copies of the programs (EndPrograms) and prints
//       "ended <count> notended <count>".
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/install/EndPrograms.h"

namespace {

volatile std::sig_atomic_t g_terminate = 0;

void OnTerminate(int) { g_terminate = 1; }

int Sleep(int argc, char** argv) {
  const char* execProgram = nullptr;
  bool ignoreTerm = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ignore-term") == 0) ignoreTerm = true;
    if (std::strcmp(argv[i], "--exec-on-term") == 0 && i + 1 < argc) execProgram = argv[++i];
  }
  ::alarm(120);  // the default action of SIGALRM ends it
  sigset_t term, old;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  if (ignoreTerm) {
    std::signal(SIGTERM, SIG_IGN);
  } else if (execProgram != nullptr) {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigprocmask(SIG_BLOCK, &term, &old);
  }
  std::cout << "ready" << std::endl;
  if (execProgram == nullptr) {
    for (;;) ::pause();
  }
  while (g_terminate == 0) sigsuspend(&old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  std::signal(SIGTERM, SIG_DFL);
  char seconds[] = "120";
  char* args[] = {const_cast<char*>(execProgram), seconds, nullptr};
  ::execv(execProgram, args);
  return 1;
}

int End(int argc, char** argv) {
  std::vector<std::string> names(argv + 2, argv + argc);
  const EndProgramsResult result = EndPrograms(names);
  std::cout << "ended " << result.ended.size() << " notended " << result.notEnded.size() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "sleep") return Sleep(argc, argv);
  if (mode == "end") return End(argc, argv);
  std::cerr << "usage: process_test_peer sleep|end ...\n";
  return 2;
}
