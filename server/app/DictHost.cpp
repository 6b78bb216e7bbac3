// DictHost: the network dictionary server program. Started by the service
// manager as "DictHost -run minimized" or by hand; it reads DictHost.xml from
// its own folder and serves until SIGTERM or SIGINT.
#include <QCoreApplication>

#include "server/ServerApp.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  CServerApp app;
  return app.Run(argc, argv);
}
