#pragma once
// Creating the accessor object at start-up. The object is created by its
// ProgID; when that fails, the accessor program (the program folder's
// "../Server/KelmoradAccessor", which writes its registration when started
// without arguments) is started and creation is tried again every 150 ms for
// at most 5 s. The main window reports a final failure with its description
// and code and ends.
#include <chrono>
#include <string>
#include <vector>

#include "client/ClientClock.h"
#include "client/ComConnectionDriver.h"

// Starts programs for the client (an argument list, never a shell).
class IProgramStarter {
 public:
  virtual ~IProgramStarter() = default;
  // Starts `program` with `args`, detached; false when it could not start.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
};

// Starts programs in a session of their own and reaps them when they end
// (platform::SpawnReaped).
class CDetachedStarter : public IProgramStarter {
 public:
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
};

class CAccessorConnector {
 public:
  static constexpr std::chrono::milliseconds kRetryPeriod{150};
  static constexpr std::chrono::milliseconds kRetryLimit{5000};

  struct Result {
    bool created = false;
    bool startedProgram = false;  // the accessor program had to be started
    platform::HRESULT error = platform::S_OK;  // the last failure's code
  };

  // Creates the object in `driver` as described above. `programFolder` is the
  // client's folder (Windows-1252 path, "/" or "\" separated).
  static Result Connect(ICOMConnectionDriver& driver, IClientClock& clock, IProgramStarter& starter,
                        const std::string& programFolder);
  // The accessor program's path for `programFolder`.
  static std::string AccessorProgramPath(const std::string& programFolder);
};
