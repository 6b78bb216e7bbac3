// A stand-in of the client setup for the slot tests. It carries the client
// setup's slots as the real one declares them
// (foundation/deployslots/ClientDeploySlots.h: the data slots and the three
// XML templates as resources 132, 135, 136) and
// prints what it reads from them, applying the client setup's defaults to
// slots that were never written:
//   version=<number>        the edition (0 when the slot holds no number)
//   installoffice=<text>    "unwritten" when never written
//   appname=<text>          "KELMORAD 2012" when never written
//   language=<code>         "DE" when never written
//   installpath=<text>      "(default)" when never written or empty
//   written=<names>         the data slots that were written, comma-separated
// then each template after a line "--- <id>", byte for byte.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/deployslots/ClientDeploySlots.h"
#include "platform/resources/Resources.h"

KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS()

namespace {

using clientdeploy::ReadClientDeploySlot;
using clientdeploy::SlotReading;

void Print(const char* name, const std::string& value) { std::printf("%s=%s\n", name, value.c_str()); }

}  // namespace

int main() {
  const SlotReading version = ReadClientDeploySlot(g_clientDeployVersion, sizeof g_clientDeployVersion);
  const SlotReading office = ReadClientDeploySlot(g_clientDeployInstallOffice, sizeof g_clientDeployInstallOffice);
  const SlotReading appName = ReadClientDeploySlot(g_clientDeployAppName, sizeof g_clientDeployAppName);
  const SlotReading language = ReadClientDeploySlot(g_clientDeployLanguage, sizeof g_clientDeployLanguage);
  const SlotReading path = ReadClientDeploySlot(g_clientDeployInstallPath, sizeof g_clientDeployInstallPath);

  Print("version", std::to_string(std::atoi(version.value.c_str())));
  Print("installoffice", office.written ? office.value : "unwritten");
  Print("appname", appName.written ? appName.value : "KELMORAD 2012");
  Print("language", language.written ? language.value : "DE");
  Print("installpath", path.written && !path.value.empty() ? path.value : "(default)");
  std::string written;
  for (const auto& [name, reading] :
       {std::pair{"version", &version}, std::pair{"installoffice", &office}, std::pair{"appname", &appName},
        std::pair{"language", &language}, std::pair{"installpath", &path}}) {
    if (!reading->written) continue;
    if (!written.empty()) written += ',';
    written += name;
  }
  Print("written", written);
  for (const int id : {clientdeploy::kClientTemplateResource, clientdeploy::kAccessorTemplateResource,
                       clientdeploy::kWorkstationTemplateResource}) {
    const auto bytes = platform::FindResource("Binaries", id);
    std::printf("--- %d\n", id);
    if (bytes) std::fwrite(bytes->data(), 1, bytes->size(), stdout);
  }
  return 0;
}
