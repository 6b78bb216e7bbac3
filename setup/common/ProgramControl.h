#pragma once
// Ending the system's running programs before the setups replace or remove
// their files, and asking windows to quit. The setups and uninstallers speak
// to this interface only; the program builds connect it to the window
// layer's process finder and ender and to the message bus. Until one is
// connected, the unconnected control finds nothing.
#include <string>
#include <string_view>
#include <vector>

class IProgramControl {
 public:
  virtual ~IProgramControl() = default;

  // Ends every running process whose program file is exactly one of
  // `programNames` ("DictHost.exe" names the program file DictHost; a name
  // that merely contains it is another program), never this process, and
  // waits until they are gone. Returns how many processes were found.
  virtual int EndPrograms(const std::vector<std::string>& programNames) = 0;

  // Asks every top-level window whose title contains `title` to quit (a
  // quit request through the message bus), except this program's own.
  // Returns how many windows were asked.
  virtual int RequestQuit(std::string_view title) = 0;
};

// Finds nothing and asks nothing; every call returns 0.
class CUnconnectedProgramControl : public IProgramControl {
 public:
  int EndPrograms(const std::vector<std::string>&) override { return 0; }
  int RequestQuit(std::string_view) override { return 0; }
};

// The program's control: the unconnected one until SetProgramControl gave
// another. Not owned by the caller.
IProgramControl& ProgramControl();
// Installs `control` (not owned; null restores the unconnected one) and
// returns the one installed before (null for the unconnected one).
IProgramControl* SetProgramControl(IProgramControl* control);
