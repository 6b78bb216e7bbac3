// The stand-in for the client setup ClientDeploy until the real one is
// built. It carries the same slots (console/ClientDeploySlots.h), so
// the server setup and the console patch it as they will patch the real
// one, and does the least the server setup relies on:
//   ClientDeploy [-TARGET <folder>]
// installs below <folder> (else the installpath slot, else the default
// install folder) the client program Kelmorad and the client uninstaller
// ClientRemoval (both stand-ins) and SortWord.Ini into Client/, the
// connection file Client/Kelmorad.xml written from its patched template,
// SortWord.Ini into Server/ and the client help into Help/Client/, records
// them under Client\InstalledFiles and Client\HelpInstalledFiles, writes
// Client\RootDir and Client\AppVersion, and logs what it read from its
// slots to clientdeploy.log (recorded as LogFile). Exit code 0 when
// everything was installed, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/shared/InstallHelper.h"
#include "console/ClientDeploySlots.h"
#include "foundation/LogFile.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"

KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS()

// The connection template, with the server and port slots as the real
// templates hold them.
extern "C" {
__attribute__((used)) volatile char g_connectionTemplate[] =
    "<xml>\r\n  <connection>\r\n    <type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER
    ">socket</type>\r\n  </connection>\r\n</xml>\r\n";
}

namespace {

constexpr auto HKLM = HKEY_LOCAL_MACHINE;

std::string ReadVolatile(const volatile char* text, std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < size && text[i] != '\0'; ++i) bytes.push_back(text[i]);
  return bytes;
}

std::string SlotText(const volatile char* slot, std::size_t size) {
  const clientdeploy::SlotReading reading = clientdeploy::ReadClientDeploySlot(slot, size);
  return reading.written ? reading.value : std::string("(not written)");
}

}  // namespace

int main(int argc, char** argv) {
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\");
  std::string target;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-TARGET" || arg == "/TARGET" || arg == "-target") target = argv[i + 1];
  }
  if (target.empty()) {
    const clientdeploy::SlotReading path =
        clientdeploy::ReadClientDeploySlot(g_clientDeployInstallPath, sizeof g_clientDeployInstallPath);
    target = path.written && !path.value.empty() ? path.value : platform::NativeTo1252(platform::InstallFolder());
  }
  if (target.back() != '/' && target.back() != '\\') target += '/';

  CLogFile log;
  log.SetPath(target + "clientdeploy.log");
  CRegValue(HKLM, "Client\\InstalledFiles", "LogFile")
      .SetString(platform::NativeTo1252(platform::PathForWriting(target + "clientdeploy.log")));
  log.WriteLine("ClientDeploy (stand-in) -TARGET " + target);
  log.WriteLine("version=" + SlotText(g_clientDeployVersion, sizeof g_clientDeployVersion));
  log.WriteLine("installoffice=" + SlotText(g_clientDeployInstallOffice, sizeof g_clientDeployInstallOffice));
  log.WriteLine("appname=" + SlotText(g_clientDeployAppName, sizeof g_clientDeployAppName));
  log.WriteLine("language=" + SlotText(g_clientDeployLanguage, sizeof g_clientDeployLanguage));
  log.WriteLine("installpath=" + SlotText(g_clientDeployInstallPath, sizeof g_clientDeployInstallPath));

  CInstallHelper helper;
  helper.SetLogSink(&log);
  const std::string client = target + "Client/";
  bool ok = helper.ExtractFile(129, "Kelmorad.exe", client, HKLM, "Client\\InstalledFiles", "Client") &&
            helper.ExtractFile(139, "ClientRemoval.exe", client, HKLM, "Client\\InstalledFiles", "ClientRemoval");
  ok = helper.ExtractFile(145, "SortWord.Ini", client, HKLM, "Client\\InstalledFiles", "SortwordIni") && ok;
  ok =
      helper.ExtractFile(145, "SortWord.Ini", target + "Server/", HKLM, "Client\\InstalledFiles", "SortwordIni2") && ok;
  std::string connection = ReadVolatile(g_connectionTemplate, sizeof g_connectionTemplate);
  ok = helper.CopyMemoryToFile(connection, "Kelmorad.xml", client, HKLM, "Client\\InstalledFiles", "ClientXML") && ok;
  ok = helper.ExtractArchive(141, target + "Help/Client/", HKLM, "Client\\HelpInstalledFiles") && ok;

  const clientdeploy::SlotReading version =
      clientdeploy::ReadClientDeploySlot(g_clientDeployVersion, sizeof g_clientDeployVersion);
  const std::uint32_t edition = version.written ? static_cast<std::uint32_t>(std::atoi(version.value.c_str())) : 0;
  CRegValue(HKLM, "Client\\", "RootDir").SetString(target);
  CRegValue(HKLM, "Client\\", "AppVersion").WriteBinaryDWord(edition);
  log.WriteLine(ok ? "ok" : "fehlgeschlagen");
  return ok ? 0 : 1;
}
