// KelmoradAccessor: the accessor program (see accessor/AccessorApp.h).
#include <QCoreApplication>

#include "accessor/AccessorApp.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  CAccessorApp app;
  return app.Run(argc, argv);
}
