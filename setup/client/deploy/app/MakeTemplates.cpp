// Writes the connection templates that ClientDeploy carries (resources
// "Binaries" 132, 135 and 136) into the folder given as the only argument,
// with the slots of foundation/deployslots/ClientDeploySlots.h where the
// writer fills them:
//   client.xml       (132) the client's connection and line styles
//   accessor.xml     (135) the accessor's connection, network and intranet
//   workstation.xml  (136) the accessor's dictionaries, workstation
// Lines end with CR LF, the last one too. The dictionaries are named as the
// server setup installs them ("Kelmorad2012DE.*"): file names are case
// sensitive here.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/deployslots/ClientDeploySlots.h"

namespace {

constexpr const char* kConnection =
    "<xml>\r\n"
    "<connection>\r\n"
    "  <type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER ">socket</type>\r\n"
    "</connection>\r\n";

struct LineStyle {
  const char* name;
  const char* bold;
  const char* italic;
  const char* underline;
  const char* color;
};

constexpr LineStyle kStyles[] = {
    {"word", "1", "0", "0", "000000"},     {"relation", "0", "1", "0", "000000"},
    {"translation", "0", "0", "0", "000000"}, {"gbus", "1", "0", "0", "808080"},
    {"mfn", "0", "0", "0", "000000"},      {"obs", "1", "0", "0", "808080"},
    {"link", "0", "0", "1", "008000"},     {"abbreviation", "0", "0", "0", "C000C0"},
    {"userword", "1", "0", "0", "FF0000"},
};

std::string ClientTemplate() {
  std::string text = kConnection;
  for (const LineStyle& style : kStyles) {
    text += std::string("<linestyle name=\"") + style.name + "\">\r\n";
    text += "  <height>10</height>\r\n";
    text += std::string("  <bold>") + style.bold + "</bold>\r\n";
    text += std::string("  <italic>") + style.italic + "</italic>\r\n";
    text += std::string("  <underline>") + style.underline + "</underline>\r\n";
    text += std::string("  <color>") + style.color + "</color>\r\n";
    text += "</linestyle>\r\n";
  }
  return text + "</xml>\r\n";
}

std::string WorkstationTemplate() {
  return "<xml>\r\n"
         "<server>\r\n"
         "<fullappname>" KELMORAD_SLOT_FULLAPPNAME "</fullappname>\r\n"
         "<dicname>" KELMORAD_SLOT_DICNAME "</dicname>\r\n"
         "</server>\r\n"
         "<language id=\"DE\" file=\"Kelmorad2012DE\">\r\n"
         "Deutsch - Englisch\r\n"
         "</language>\r\n"
         "<language id=\"EN\" file=\"Kelmorad2012EN\">\r\n"
         "Englisch - Deutsch\r\n"
         "</language>\r\n"
         "<userdic file=\"userdeen.txt\">\r\n"
         "DEEN\r\n"
         "</userdic>\r\n"
         "</xml>\r\n";
}

bool Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const bool ok = Write(folder / "client.xml", ClientTemplate()) &&
                  Write(folder / "accessor.xml", std::string(kConnection) + "</xml>\r\n") &&
                  Write(folder / "workstation.xml", WorkstationTemplate());
  if (!ok) std::fprintf(stderr, "%s: cannot write the templates into %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
