// DictHost: the network dictionary server program. Started by the service
// manager as "DictHost -run minimized" or by hand; it reads DictHost.xml from
// its own folder and serves until SIGTERM or SIGINT.
#include <malloc.h>

#include <QCoreApplication>

#include "server/ServerApp.h"

int main(int argc, char** argv) {
  // Large message buffers (up to the per-connection caps) are mapped and
  // handed back to the system when freed. Without a fixed threshold the C
  // library raises it after the first such buffer and keeps later ones in
  // the arenas of the event-loop threads, so a flood of large messages
  // leaves the server several times its size.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  QCoreApplication application(argc, argv);
  CServerApp app;
  return app.Run(argc, argv);
}
