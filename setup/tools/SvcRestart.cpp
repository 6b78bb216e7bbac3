// SvcRestart: restarts the network edition's service "KelmoradService2012":
// asks it to stop, waits at most 30 s until it has ended, and starts it
// again. Exit code 0 when it runs afterwards, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "setup/common/ServiceControl.h"

int main() {
  constexpr const char* kServiceName = "KelmoradService2012";
  const std::unique_ptr<IServiceManager> manager = CreateServiceManager();
  if (!manager->IsInstalled(kServiceName)) {
    std::fprintf(stderr, "SvcRestart: the service %s is not installed\n", kServiceName);
    return 1;
  }
  manager->Stop(kServiceName);
  for (int i = 0; i < 300 && manager->IsRunning(kServiceName); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (manager->IsRunning(kServiceName)) {
    std::fprintf(stderr, "SvcRestart: the service %s does not stop\n", kServiceName);
    return 1;
  }
  return manager->Start(kServiceName) ? 0 : 1;
}
