#pragma once
// Ending the system's running programs before the setups replace or remove
// their files, and asking windows to quit. The setups and uninstallers speak
// to this interface only: CSystemProgramControl does it on this machine
// (through the window layer's program ender and the message bus), tests put
// in their own.
#include <sys/types.h>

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

  // EndPrograms that never ends the processes in `spare` either (an
  // uninstaller's caller, named on its command line). This default can
  // spare nothing: with processes to spare it ends none and returns 0.
  virtual int EndProgramsExcept(const std::vector<std::string>& programNames, const std::vector<pid_t>& spare) {
    return spare.empty() ? EndPrograms(programNames) : 0;
  }

  // Asks every top-level window whose title contains `title` to quit (a
  // quit request through the message bus), except this program's own.
  // Returns how many windows were asked.
  virtual int RequestQuit(std::string_view title) = 0;
};

// This machine's programs: EndPrograms ends them by their exact program
// file (foundation/install/EndPrograms.h: SIGTERM, then SIGKILL, only this
// user's processes unless root; under a platform root other than "/" only
// the programs installed below it, so a test machine never ends the same
// programs elsewhere on the computer); RequestQuit posts the quit request to the
// matching windows of the message bus directory (platform/ui/MessageBus.h)
// that belong to other programs.
class CSystemProgramControl : public IProgramControl {
 public:
  int EndPrograms(const std::vector<std::string>& programNames) override;
  int EndProgramsExcept(const std::vector<std::string>& programNames, const std::vector<pid_t>& spare) override;
  int RequestQuit(std::string_view title) override;
};

// The program's control: CSystemProgramControl unless SetProgramControl gave
// another. Not owned by the caller.
IProgramControl& ProgramControl();
// Installs `control` (not owned; null restores the system's) and returns the
// one installed before (null for the system's).
IProgramControl* SetProgramControl(IProgramControl* control);
