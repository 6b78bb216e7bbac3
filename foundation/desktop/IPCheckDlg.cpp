#include "foundation/desktop/IPCheckDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "foundation/LanguageSupport.h"

CIPCheckDlg::CIPCheckDlg(QWidget* parent, std::string language, std::unique_ptr<CSocketTest> test)
    : CDialog(kTemplateId, parent),
      m_language(std::move(language)),
      m_test(test ? std::move(test) : std::make_unique<CSocketTest>()) {
  SetWindowText("IP-Check");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 18);
  auto* text = AddControl(IDC_WAIT_TEXT, new QLabel(this));
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  layout->addWidget(text);
  // No buttons: the check answers by itself within its time-out.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
}

CIPCheckDlg::~CIPCheckDlg() {
  if (m_worker.joinable()) m_worker.join();
}

bool CIPCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_WAIT_TEXT, CLanguageSupport().LoadStringForLanguage(IDS_WAIT_TEXT, m_language));
  SetTimer(kCheckTimer, kCheckDelayMs);
  return true;
}

void CIPCheckDlg::OnTimer(std::uintptr_t id) {
  if (id != kCheckTimer) return;
  KillTimer(kCheckTimer);
  if (m_running.exchange(true)) return;
  if (m_worker.joinable()) m_worker.join();
  m_worker = std::thread([this] {
    const int reached = m_test->Run();
    // Back on the window's thread; the destructor waits for this thread, so
    // `this` lives until the call is queued.
    QMetaObject::invokeMethod(
        this, [this, reached] { OnCheckDone(reached); }, Qt::QueuedConnection);
  });
}

void CIPCheckDlg::OnCheckDone(int reached) {
  m_running = false;
  if (m_worker.joinable()) m_worker.join();
  EndDialog(reached == 1 ? kReached : kNotReached);
}

void CIPCheckDlg::OnCancel() {
  // The check ends by itself; its answer decides.
}
