/*
 * Sets up a client with the real accessor: stored settings, dictionary files, a DictHost process
 * and a model that logs in. The order in NetworkClient::Start matters: folders and settings come
 * first, then the host, then the accessor configured with the host's port and key, and last the
 * session that logs in through both. Each step that fails ends the start with its reason in
 * `error`.
 */
#include "client/tests/session_support.h"

#include "client/ClientRegistry.h"
#include "engine/DictionaryKeys.h"
#include "testing/ServerSupport.h"

namespace client_test {

Installation::Installation(const std::string& name) : env(name) {
  std::filesystem::create_directories(Client());
  client::SharedValue("Settings\\", "language").WriteString("DE");
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("DE");
}

bool PutDictionarySets(const std::filesystem::path& folder, const std::string& data) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  if (data.empty()) return server_test::CompileFixtureSet(folder);
  // Errors while listing or linking only land in `ec`; the check at the end decides whether the
  // folder is usable.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Kelmorad2012", 0) == 0 || name == CDictionaryKeys::kKeyFileName) {
      // The target is made absolute because a relative one would be resolved from the link's own
      // folder.
      fs::create_symlink(fs::absolute(entry.path()), folder / name, ec);
    }
  }
  return fs::exists(folder / "Kelmorad2012DE.TRN");
}

void InstallNetworkAccessor(const std::filesystem::path& server, const server_test::DictHostProcess& host,
                            const std::filesystem::path& hostFolder) {
  accessor_test::InstallAccessor(server);
  accessor_test::WriteConfig(server, accessor_test::NetworkConfig(host.Port()));
  // The accessor needs the host's own key file, so one already there is replaced.
  std::filesystem::copy_file(hostFolder / CDictionaryKeys::kKeyFileName, server / CDictionaryKeys::kKeyFileName,
                             std::filesystem::copy_options::overwrite_existing);
}

std::vector<pid_t> ProcessesOf(const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  std::vector<pid_t> found;
  std::error_code ec;
  // The exe links in /proc name the resolved file, so the wanted path is resolved as well.
  const fs::path wanted = fs::weakly_canonical(program, ec);
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that has ended or may not be read gives an error here instead of an exception, and
    // is passed over.
    std::error_code linkError;
    if (fs::read_symlink(entry.path() / "exe", linkError) == wanted) found.push_back(std::stoi(name));
  }
  return found;
}

ClientSession::ClientSession(const std::filesystem::path& clientFolder, IClientMainView& view) : reaper(driver) {
  CClientMainModel::Options options;
  options.programFolder = clientFolder.string() + "/";
  model = std::make_unique<CClientMainModel>(view, driver, clock, options);
}

bool ClientSession::Start() {
  CDetachedStarter starter;
  if (!model->InitDialog(starter)) return false;
  // Set before the login, so an accessor whose login fails is watched too.
  reaper.Watch(driver.ServerProcessId());
  // The login timer is fired by hand, so the login is tried within this call.
  model->OnTimer(TIMER_LOGIN);
  return model->GetState() == STATE_READY;
}

bool NetworkClient::Start(std::string& error) {
  namespace fs = std::filesystem;
  fs::create_directories(Client());
  client::SharedValue("Settings\\", "language").WriteString("DE");
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("DE");
  fs::create_directories(env.Path() / "host");
  host = std::make_unique<server_test::DictHostProcess>(env.Path() / "host", server_test::FreePort());
  if (!host->Start() || !host->WaitListening()) {
    error = "DictHost did not start: " + host->ErrorOutput();
    return false;
  }
  InstallNetworkAccessor(Server(), *host, env.Path() / "host");
  session = std::make_unique<ClientSession>(Client(), m_view);
  if (!session->Start()) {
    error = "the client did not log in";
    return false;
  }
  return true;
}

bool NetworkClient::RestartServer(std::string& error) {
  host->Stop();
  // Polled once while the host is down, so the model notices the loss; the poll after the restart
  // then logs in again.
  Model().PollConnection();
  if (!host->Start() || !host->WaitListening()) {
    error = "DictHost did not start again: " + host->ErrorOutput();
    return false;
  }
  Model().PollConnection();
  if (Model().GetState() != STATE_READY) {
    error = "the client did not log in again";
    return false;
  }
  return true;
}

}  // namespace client_test
