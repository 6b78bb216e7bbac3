/*
 * Sets up what one accessor test runs in. The environment's constructor redirects the registry,
 * drive, runtime and socket paths and then empties the session table, so it has to exist before a
 * test starts programs that should inherit those paths. The other functions build configuration
 * and reply texts and fill program folders; they keep no state.
 */
#include "testing/AccessorSupport.h"

#include <stdlib.h>

#include <fstream>

#include "accessor/COMConnection.h"
#include "accessor/SessionMap.h"
#include "foundation/HexCodec.h"

namespace accessor_test {

// The member folder is created first, since each path set here lies below it. DataFolder() names
// the same "drives" folder that IsolateEnvironment exports as the drive root.
Environment::Environment(const std::string& name) : m_folder("accessor-" + name) {
  server_test::IsolateEnvironment(Path());
  std::filesystem::create_directories(DataFolder());
  char pattern[] = "/tmp/kacc-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) m_socketFolder = pattern;
  ::setenv("XDG_RUNTIME_DIR", m_socketFolder.c_str(), 1);
  // The lock is held to the end of the constructor, so the table is cleared under it.
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  CCOMConnection::ClearSessions();
}

Environment::~Environment() {
  // With an error code a failed removal does not throw, which in a destructor would end the
  // program.
  std::error_code ec;
  if (!m_socketFolder.empty()) std::filesystem::remove_all(m_socketFolder, ec);
}

std::string WorkstationConfig() {
  return "<xml>\r\n"
         "  <server>\r\n"
         "    <fullappname>KELMORAD Workstation V. 2012</fullappname>\r\n"
         "    <dicname>Test Dictionary</dicname>\r\n"
         "  </server>\r\n"
         "  <language id=\"DE\" file=\"Kelmorad2012DE\">DE-EN</language>\r\n"
         "  <language id=\"EN\" file=\"Kelmorad2012EN\">EN-DE</language>\r\n"
         "  <userdic file=\"UserDic\\Kelmorad2012.udc\">DEEN</userdic>\r\n"
         "</xml>\r\n";
}

std::string NetworkConfig(int port) {
  return "<xml>\r\n  <connection>\r\n    <type port=\"" + std::to_string(port) +
         "\" server=\"127.0.0.1\" maxretry=\"1\">socket</type>\r\n  </connection>\r\n</xml>\r\n";
}

void WriteConfig(const std::filesystem::path& folder, const std::string& config) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "KelmoradAccessor.xml", std::ios::binary | std::ios::trunc) << config;
}

bool MakeWorkstationFolder(const std::filesystem::path& folder) {
  WriteConfig(folder, WorkstationConfig());
  return server_test::CompileFixtureSet(folder);
}

// Word and translation are coded separately and joined by a plain "|", so a "|" inside either text
// cannot be taken for the separator.
std::string UserEntryReply(const std::string& id, int status, const std::string& word, const std::string& relation,
                           const std::string& translation, const std::string& language) {
  return "<xml><search><language>" + language + "</language><resultcount>1</resultcount></search><result><id>" + id +
         "</id><status>" + std::to_string(status) + "</status><searchword>KEY.</searchword><relation>" +
         HexEncode(relation) + "</relation><translation>" + HexEncode(word) + "|" + HexEncode(translation) +
         "</translation></result></xml>";
}

}  // namespace accessor_test
