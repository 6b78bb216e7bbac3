#include "client/tests/session_support.h"

namespace client_test {

ClientSession::ClientSession(const std::filesystem::path& clientFolder, IClientMainView& view) : reaper(driver) {
  CClientMainModel::Options options;
  options.programFolder = clientFolder.string() + "/";
  model = std::make_unique<CClientMainModel>(view, driver, clock, options);
}

bool ClientSession::Start() {
  CDetachedStarter starter;
  if (!model->InitDialog(starter)) return false;
  reaper.Watch(driver.ServerProcessId());
  model->OnTimer(TIMER_LOGIN);
  return model->GetState() == STATE_READY;
}

}  // namespace client_test
