/*
 * Stands in for the platform's tray icon without any display, keeping the icon's state in plain
 * members that tests set and read directly. Adding needs an available host and no icon shown;
 * changing or removing needs an icon shown. Add and delete attempts are logged before those
 * checks, so refused ones show up in the log too.
 */
#pragma once
// A scripted notification area for the tray tests: a host that is there or
// not, and what was asked of it.
#include <string>
#include <vector>

#include "platform/ui/TrayIcon.h"

namespace console_test {

class FakeTray : public platform::ITrayIcon {
 public:
  explicit FakeTray(bool hostAvailable = true) : hostAvailable(hostAvailable) {}

  bool AddIcon(const QIcon&, std::string_view tip) override {
    calls.push_back("add");
    if (shown) return Fail("icon already shown");
    if (!hostAvailable) return Fail("no tray host");
    shown = true;
    this->tip = std::string(tip);
    error.clear();
    return true;
  }
  bool ModifyIcon(const QIcon&, std::string_view tip) override {
    if (!shown) return Fail("no icon shown");
    this->tip = std::string(tip);
    return true;
  }
  bool DeleteIcon() override {
    calls.push_back("delete");
    if (!shown) return Fail("no icon shown");
    if (refuseDelete) return Fail("refused");
    shown = false;
    return true;
  }
  bool IsIconShown() const override { return shown; }
  void SetContextMenu(QMenu* menu) override { this->menu = menu; }
  void SetActivationHandler(std::function<void(std::uint32_t)> handler) override { activate = std::move(handler); }
  std::string LastError() const override { return error; }

  bool hostAvailable;
  bool refuseDelete = false;
  bool shown = false;
  std::string tip;
  std::string error;
  QMenu* menu = nullptr;
  std::function<void(std::uint32_t)> activate;
  std::vector<std::string> calls;

 private:
  // Leaves the shown flag alone. The text stays until the next failure or a successful AddIcon; a
  // successful change or delete does not clear it.
  bool Fail(const char* why) {
    error = why;
    return false;
  }
};

}  // namespace console_test
