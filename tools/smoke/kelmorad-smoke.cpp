// The main job until the engine and the server take over: shows that the
// foundation is built and working on this machine.
#include <cstdio>

#include "platform/text/Cp1252.h"

int main() {
  const std::string word = "Stra\xDF" "e";
  std::printf("%s -> %s\n", platform::Cp1252ToUtf8(word).c_str(),
              platform::Cp1252ToUtf8(platform::MakeUpper1252(word)).c_str());
  return 0;
}
