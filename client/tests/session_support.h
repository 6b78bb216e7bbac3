#pragma once
// The client's model on the real accessor: the driver, the model and a
// reaper that stops the accessor the model started. Used by the end-to-end
// tests and the client benchmark.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "client/ClientMainModel.h"
#include "client/DisplayText.h"
#include "client/UserWordsImport.h"
#include "foundation/HexCodec.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"
#include "testing/ServerSupport.h"

namespace client_test {

// A client program folder beside an accessor folder, as the client setup
// installs them: <env>/Client and <env>/Server, in an environment of their
// own (registry, data and socket folders), with the German interface and the
// German-English direction stored.
struct Installation {
  explicit Installation(const std::string& name);
  std::filesystem::path Client() const { return env.Path() / "Client"; }
  std::filesystem::path Server() const { return env.Path() / "Server"; }
  accessor_test::Environment env;
};

// Puts the dictionary sets into `folder`: the compiled fixture set when
// `data` is empty, else links to the sets and Kelmorad.key of `data`. False
// when no German set is there.
bool PutDictionarySets(const std::filesystem::path& folder, const std::string& data);

// The accessor of the network edition in `server` for `host` (its port and
// its Kelmorad.key, found in `hostFolder`).
void InstallNetworkAccessor(const std::filesystem::path& server, const server_test::DictHostProcess& host,
                            const std::filesystem::path& hostFolder);

// The processes of this machine running `program` (compared by program file).
std::vector<pid_t> ProcessesOf(const std::filesystem::path& program);

class ClientSession {
 public:
  // A model whose program folder is `clientFolder` (the accessor beside it
  // in ../Server), reporting to `view`.
  ClientSession(const std::filesystem::path& clientFolder, IClientMainView& view);
  // Creates the accessor object (starting the accessor to register when it
  // is not registered yet) and logs in; true when the model is ready.
  bool Start();

  ICOMConnectionDriver driver;
  accessor_test::ServerReaper reaper;
  CThreadClock clock;
  std::unique_ptr<CClientMainModel> model;
};

// A client of the network edition as the program runs it: DictHost on
// loopback, the accessor beside the client's folder, the main window's model
// logged in, reporting to `view`.
class NetworkClient {
 public:
  // Prepares the environment `name` (own registry, data and socket folders).
  explicit NetworkClient(const std::string& name, IClientMainView& view) : env(name), m_view(view) {}

  // Starts DictHost, installs the accessor for it and logs the model in;
  // false with the reason in `error`.
  bool Start(std::string& error);
  // DictHost stops and starts again; the client notices and logs in again.
  bool RestartServer(std::string& error);

  CClientMainModel& Model() { return *session->model; }
  // The accessor as the client's dialogs reach it.
  ICOMConnectionDriver& Accessor() { return session->driver; }
  std::filesystem::path Client() const { return env.Path() / "Client"; }
  std::filesystem::path Server() const { return env.Path() / "Server"; }

  accessor_test::Environment env;
  std::unique_ptr<server_test::DictHostProcess> host;
  std::unique_ptr<ClientSession> session;

 private:
  IClientMainView& m_view;
};

// An import's way into the main window (`inner`) that stops the server right
// after the first text was sent.
class StopAfterFirst : public IUserWordsImportSink {
 public:
  StopAfterFirst(IUserWordsImportSink& inner, server_test::DictHostProcess& host) : m_inner(inner), m_host(host) {}
  void OnImportStarting(int items) override { m_inner.OnImportStarting(items); }
  bool OnUserWordsImported(const std::string& items, bool more) override {
    const bool sent = m_inner.OnUserWordsImported(items, more);
    if (++m_texts == 1) m_host.Stop();
    return sent;
  }
  int m_texts = 0;

 private:
  IUserWordsImportSink& m_inner;
  server_test::DictHostProcess& m_host;
};

// A user word's insert item (category "m") as the client sends it.
inline std::string InsertItem(const std::string& word, const std::string& word2) {
  return "<userword type=\"insert\"><status>1</status><word>" + HexEncode(word) + "</word><cat>" + HexEncode("m") +
         "</cat><word2>" + HexEncode(word2) + "</word2><cat2></cat2></userword>";
}

// A headword as the status line shows it: without its markers.
inline std::string Plain(std::string word) {
  StripDisplayMarkers(word);
  return word;
}

}  // namespace client_test
