#pragma once
// The client's model on the real accessor: the driver, the model and a
// reaper that stops the accessor the model started. Used by the end-to-end
// tests and the client benchmark.
#include <filesystem>
#include <memory>

#include "accessor/tests/process_support.h"
#include "client/ClientMainModel.h"

namespace client_test {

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

}  // namespace client_test
