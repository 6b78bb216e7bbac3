#include "setup/common/ProgramControl.h"

#include <atomic>

namespace {

CUnconnectedProgramControl g_unconnected;
std::atomic<IProgramControl*> g_control{nullptr};

}  // namespace

IProgramControl& ProgramControl() {
  IProgramControl* control = g_control.load();
  return control != nullptr ? *control : g_unconnected;
}

IProgramControl* SetProgramControl(IProgramControl* control) { return g_control.exchange(control); }
