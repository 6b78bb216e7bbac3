// KelmoradASP2008Data: the intranet data holder program (see
// dataholder/DataHolderApp.h).
#include <QCoreApplication>

#include "dataholder/DataHolderApp.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  CDataHolderApp app;
  return app.Run(argc, argv);
}
