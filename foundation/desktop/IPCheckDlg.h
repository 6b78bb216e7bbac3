#pragma once
// CIPCheckDlg: the small wait dialog of the IP check (template 153, title
// "IP-Check"). It shows "please wait" (control 1017, string 10315 in the
// dialog's language) and, 200 ms after it appeared, runs its CSocketTest;
// it ends with 1 when the address and port were reached and 2 otherwise.
// The caller fills the test (address, port, skip-listen flag) before DoModal
// and shows the failure message itself.
//
// The check runs on a worker thread, so the window keeps painting while a
// connect waits (at most the test's connect time-out); Escape and the close
// box are ignored until the check has answered. The console's connection
// data dialog and the server setup's IP page use it.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "foundation/desktop/SocketTest.h"
#include "platform/ui/Dialog.h"

class CIPCheckDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateId = 153;
  static constexpr int IDC_WAIT_TEXT = 1017;
  static constexpr std::uint32_t IDS_WAIT_TEXT = 10315;
  // The check's timer and its delay.
  static constexpr std::uintptr_t kCheckTimer = 1;
  static constexpr unsigned kCheckDelayMs = 200;
  // Modal results.
  static constexpr int kReached = 1;
  static constexpr int kNotReached = 2;

  // `language` chooses the text ("DE": string 10315, else 20315). `test`
  // replaces the real check (tests); null: a CSocketTest.
  explicit CIPCheckDlg(QWidget* parent, std::string language, std::unique_ptr<CSocketTest> test = nullptr);
  // Waits for a check still running.
  ~CIPCheckDlg() override;

  // The check the caller fills before DoModal.
  CSocketTest& GetSocketTest() { return *m_test; }

  bool OnInitDialog() override;
  void OnTimer(std::uintptr_t id) override;
  // Ignored while the check runs.
  void OnCancel() override;
  void OnOK() override {}

 private:
  void OnCheckDone(int reached);

  std::string m_language;
  std::unique_ptr<CSocketTest> m_test;
  std::thread m_worker;
  std::atomic<bool> m_running{false};
};
