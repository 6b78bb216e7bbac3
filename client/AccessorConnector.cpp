#include "client/AccessorConnector.h"

#include "foundation/FileHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/process/ChildProcess.h"

bool CDetachedStarter::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  // Reaped once it ends: a program that registers and ends at once must not
  // stay behind as a zombie for as long as the client runs.
  return platform::SpawnReaped(program, args) > 0;
}

std::string CAccessorConnector::AccessorProgramPath(const std::string& programFolder) {
  const std::string windowsPath = JoinPath(programFolder, "../Server/" + platform::ProgramFileName("KelmoradAccessor.exe"), true);
  return platform::MapWindowsPath(windowsPath).lexically_normal().string();
}

CAccessorConnector::Result CAccessorConnector::Connect(ICOMConnectionDriver& driver, IClientClock& clock,
                                                       IProgramStarter& starter, const std::string& programFolder) {
  Result result;
  if (driver.Create(&result.error)) {
    result.created = true;
    return result;
  }
  // Its start's outcome is not awaited: the retries tell.
  starter.StartProgram(AccessorProgramPath(programFolder), {});
  result.startedProgram = true;
  const auto end = clock.Now() + kRetryLimit;
  while (clock.Now() < end) {
    clock.Sleep(static_cast<int>(kRetryPeriod.count()));
    if (driver.Create(&result.error)) {
      result.created = true;
      return result;
    }
  }
  return result;
}
