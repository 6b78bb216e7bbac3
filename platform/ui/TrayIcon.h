#pragma once
// The icon in the desktop's notification area, behind an interface: the
// QSystemTrayIcon form where the desktop has a tray host, and a stand-in that
// refuses every icon where it has none (headless, or a desktop without a
// tray), so the owner minimises its window normally instead of hiding it
// behind an icon nobody can click.
#include <QIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QMenu;
class QObject;
class QSystemTrayIcon;

namespace platform {

// The mouse messages a tray icon reports, as its owner's notification
// handler knows them.
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x201;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x204;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x207;
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x7B;

class ITrayIcon {
 public:
  virtual ~ITrayIcon() = default;
  // Shows the icon with `tip` (Windows-1252). False when it is shown already
  // or the desktop has no tray host (LastError says which).
  virtual bool AddIcon(const QIcon& icon, std::string_view tip) = 0;
  // Changes icon and tip of the shown icon; false when none is shown.
  virtual bool ModifyIcon(const QIcon& icon, std::string_view tip) = 0;
  // Removes the icon; false when none is shown.
  virtual bool DeleteIcon() = 0;
  virtual bool IsIconShown() const = 0;
  // The popup menu the icon opens by itself on a right click (not owned;
  // null: none, the owner handles WM_CONTEXTMENU itself).
  virtual void SetContextMenu(QMenu* menu) = 0;
  // Called with WM_LBUTTONDOWN (a click), WM_LBUTTONDBLCLK, WM_CONTEXTMENU or
  // WM_MBUTTONDOWN when the user activates the icon.
  virtual void SetActivationHandler(std::function<void(std::uint32_t mouseMessage)> handler) = 0;
  // Why the last call failed: "" after success, "no tray host", "icon already
  // shown", "no icon shown".
  virtual std::string LastError() const = 0;
};

// The tray of this desktop: a QSystemTrayIcon form when
// QSystemTrayIcon::isSystemTrayAvailable(), else the stand-in without a host.
// `parent` owns the Qt objects (may be null).
std::unique_ptr<ITrayIcon> CreateTrayIcon(QObject* parent = nullptr);

// The QSystemTrayIcon form.
class CSystemTrayIcon : public ITrayIcon {
 public:
  explicit CSystemTrayIcon(QObject* parent = nullptr);
  ~CSystemTrayIcon() override;
  bool AddIcon(const QIcon& icon, std::string_view tip) override;
  bool ModifyIcon(const QIcon& icon, std::string_view tip) override;
  bool DeleteIcon() override;
  bool IsIconShown() const override { return m_shown; }
  void SetContextMenu(QMenu* menu) override;
  void SetActivationHandler(std::function<void(std::uint32_t)> handler) override;
  std::string LastError() const override { return m_error; }
  // The Qt object (tests emit its activation signal).
  QSystemTrayIcon* Native() const { return m_icon; }

 private:
  QSystemTrayIcon* m_icon;  // owned here, or by the parent when one is given
  bool m_ownsIcon;
  bool m_shown = false;
  std::string m_error;
  std::function<void(std::uint32_t)> m_handler;
};

// The stand-in for a desktop without a tray host: nothing is ever shown.
class CNoTrayHost : public ITrayIcon {
 public:
  bool AddIcon(const QIcon&, std::string_view) override { return Fail(); }
  bool ModifyIcon(const QIcon&, std::string_view) override { return Fail(); }
  bool DeleteIcon() override { return Fail(); }
  bool IsIconShown() const override { return false; }
  void SetContextMenu(QMenu*) override {}
  void SetActivationHandler(std::function<void(std::uint32_t)>) override {}
  std::string LastError() const override { return m_error; }

 private:
  bool Fail() {
    m_error = "no tray host";
    return false;
  }
  std::string m_error;
};

}  // namespace platform
