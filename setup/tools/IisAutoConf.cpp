// iisautoconf: the web server's site tool of the intranet edition, working
// on the web server stand-in (setup/common/WebServerStandIn.h), which keeps
// what would be configured. Output goes to standard output; a failure is a
// line starting with "error:" (and exit code 1).
//   iisautoconf -list                               the site names, one per line
//   iisautoconf -capppool <pool>                    creates the application pool
//   iisautoconf -force32bit <pool>                  lets the pool run 32-bit programs
//   iisautoconf -cvdir <site> <name> <folder> <pool> creates the virtual directory
#include <cstdio>
#include <string>
#include <vector>

#include "setup/common/WebServerStandIn.h"

namespace {

int Fail(const std::string& reason) {
  std::printf("error: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CWebServerStandIn server;
  if (args.size() == 1 && args[0] == "-list") {
    for (const CWebSite& site : server.ListSites()) std::printf("%s\r\n", site.m_name.c_str());
    return 0;
  }
  if (args.size() == 2 && args[0] == "-capppool") {
    if (!server.CreateAppPool(args[1])) return Fail("the application pool " + args[1] + " cannot be created");
    std::printf("application pool %s created\n", args[1].c_str());
    return 0;
  }
  if (args.size() == 2 && args[0] == "-force32bit") {
    if (!server.SetAppPool32Bit(args[1], true)) return Fail("there is no application pool " + args[1]);
    std::printf("application pool %s runs 32-bit programs\n", args[1].c_str());
    return 0;
  }
  if (args.size() == 5 && args[0] == "-cvdir") {
    const std::optional<int> site = server.FindSite(args[1]);
    if (!site) return Fail("there is no web site " + args[1]);
    std::string reason;
    if (!server.CreateVirtualDirectory(*site, args[2], args[3], args[4], reason)) return Fail(reason);
    std::printf("virtual directory %s created in site %d\n", args[2].c_str(), *site);
    return 0;
  }
  return Fail(
      "usage: iisautoconf -list | -capppool <pool> | -force32bit <pool> | -cvdir <site> <name> <folder> <pool>");
}
