/*
 * Runs dialogs modally on an event loop of their own and turns Qt's events into the dialog's
 * handlers. DoModal calls OnInitDialog, then asks the process-wide hook, and only then shows the
 * window and enters the loop, which done() stops. Button clicks arrive through OnCommand, while
 * Enter, accept() and reject() go straight to OnOK or OnCancel. Timers and window messages are
 * translated in the same way, to OnTimer and OnMessage.
 */
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimerEvent>

#include "platform/ui/UiText.h"

namespace platform {
namespace {

CDialog::ModalHook& Hook() {
  static CDialog::ModalHook hook;
  return hook;
}

}  // namespace

CDialog::CDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

CDialog::~CDialog() = default;

void CDialog::SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

int CDialog::DoModal() {
  // Clears the result an earlier run may have left, so the same dialog object can be run again.
  m_endedDuringInit.reset();
  m_modalRunning = true;
  m_initialising = true;
  setResult(0);
  OnInitDialog();
  m_initialising = false;
  int result = 0;
  // A result set during OnInitDialog comes first: the hook is then not asked at all.
  if (m_endedDuringInit) {
    result = *m_endedDuringInit;
  } else if (std::optional<int> answer = Hook() ? Hook()(*this) : std::nullopt) {
    result = *answer;
    if (isVisible()) hide();
  } else {
    result = RunModalLoop();
  }
  m_modalRunning = false;
  return result;
}

int CDialog::RunModalLoop() {
  // The dialog's own loop rather than exec(): QDialog ends exec() only when
  // it hides the window, so a dialog that hid itself first would never end.
  // Hiding does not end this loop; done() does.
  const bool wasShowModal = testAttribute(Qt::WA_ShowModal);
  // Qt reads this attribute when the window is shown, so it must be set before show(). The old
  // value is put back after the run.
  setAttribute(Qt::WA_ShowModal, true);
  QEventLoop loop;
  m_modalLoop = &loop;
  // Must be reset before show(). If done() runs during show(), its exit() reaches a loop that has
  // not started and would be forgotten by exec(); this flag is what keeps exec() from being
  // entered.
  m_modalEnded = false;
  QPointer<CDialog> alive(this);
  show();  // may already run queued work that ends the dialog
  if (alive && !m_modalEnded) loop.exec(QEventLoop::DialogExec);
  if (!alive) return 0;
  m_modalLoop = nullptr;
  setAttribute(Qt::WA_ShowModal, wasShowModal);
  return QDialog::result();
}

void CDialog::done(int result) {
  // Hides the window and stores the result, which RunModalLoop reads back once the loop has
  // stopped. Outside a modal run m_modalLoop is null and nothing more happens.
  QDialog::done(result);
  m_modalEnded = true;
  if (m_modalLoop) m_modalLoop->exit(result);
}

void CDialog::EndDialog(int result) {
  if (m_initialising) {
    // The modal loop has not started yet: DoModal returns this result
    // without showing the window.
    m_endedDuringInit = result;
    setResult(result);
    return;
  }
  done(result);
}

bool CDialog::OnInitDialog() {
  // The members' values go into the controls before the window shows.
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // When the exchange reports a value that does not validate, the dialog stays open and its modal
  // run goes on.
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnCommand(int id) {
  if (id == IDOK) OnOK();
  if (id == IDCANCEL) OnCancel();
}

void CDialog::accept() { OnOK(); }

void CDialog::reject() { OnCancel(); }

bool CDialog::UpdateData(bool saveAndValidate) { return DoDataExchange(saveAndValidate); }

bool CDialog::DoDataExchange(bool /*save*/) { return true; }

void CDialog::AddControlWidget(int id, QWidget* control) {
  if (control == nullptr) return;
  // A control already placed in a group box or another container keeps that parent; FindDlgItem
  // searches containers too and still finds it.
  if (control->parentWidget() == nullptr) control->setParent(this);
  SetDlgCtrlID(control, id);
  // clicked comes from the user or from click(), not from setChecked(), so CheckDlgButton does not
  // set off OnCommand.
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

bool CDialog::SetDlgItemText(int id, std::string_view text1252) {
  return SetControlText(GetDlgItem(id), text1252);
}

std::string CDialog::GetDlgItemText(int id) const { return GetControlText(GetDlgItem(id)); }

void CDialog::CheckDlgButton(int id, int state) { SetControlCheck(GetDlgItem(id), state); }

int CDialog::IsDlgButtonChecked(int id) const { return GetControlCheck(GetDlgItem(id)); }

bool CDialog::EnableDlgItem(int id, bool enable) {
  QWidget* control = GetDlgItem(id);
  if (control == nullptr) return false;
  control->setEnabled(enable);
  return true;
}

bool CDialog::ShowDlgItem(int id, bool show) {
  QWidget* control = GetDlgItem(id);
  if (control == nullptr) return false;
  control->setVisible(show);
  return true;
}

bool CDialog::IsDlgItemEnabled(int id) const {
  const QWidget* control = GetDlgItem(id);
  return control != nullptr && control->isEnabled();
}

bool CDialog::IsDlgItemVisible(int id) const {
  const QWidget* control = GetDlgItem(id);
  // isVisible() would be false for every control as long as the dialog itself is not shown, for
  // instance during OnInitDialog; isHidden() tells the control's own state.
  return control != nullptr && !control->isHidden();
}

int CDialog::GetFocusId() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != this) return 0;
  // A control made of parts (an editable combo box's line edit) counts as
  // the control.
  for (const QWidget* w = focus; w != nullptr && w != this; w = w->parentWidget())
    if (const int id = GetDlgCtrlID(w)) return id;
  return 0;
}

void CDialog::SetWindowText(std::string_view text1252) { setWindowTitle(ToQString(text1252)); }

std::string CDialog::GetWindowText() const { return FromQString(windowTitle()); }

std::uintptr_t CDialog::SetTimer(std::uintptr_t id, unsigned elapseMs) {
  // Without this a restart would overwrite the old Qt id in m_timers, and the old timer would keep
  // firing with no way to stop it by id. If startTimer then fails, `id` has no timer and 0 is
  // returned.
  KillTimer(id);
  const int qtId = startTimer(static_cast<int>(elapseMs));
  if (qtId == 0) return 0;
  m_timers[id] = qtId;
  return id;
}

bool CDialog::KillTimer(std::uintptr_t id) {
  const auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  killTimer(it->second);
  m_timers.erase(it);
  return true;
}

void CDialog::OnTimer(std::uintptr_t /*id*/) {}

void CDialog::timerEvent(QTimerEvent* event) {
  for (const auto& [id, qtId] : m_timers) {
    if (qtId == event->timerId()) {
      OnTimer(id);
      // Leaves the loop directly after the handler, because OnTimer may call SetTimer or KillTimer
      // and so change the map being walked.
      return;
    }
  }
  QDialog::timerEvent(event);
}

bool CDialog::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return PostWindowMessage(this, message, wParam, lParam);
}

std::intptr_t CDialog::SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return SendWindowMessage(this, message, wParam, lParam);
}

std::intptr_t CDialog::OnMessage(std::uint32_t /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {
  return 0;
}

bool CDialog::event(QEvent* event) {
  if (event->type() == CWindowMessageEvent::Type()) {
    auto* message = static_cast<CWindowMessageEvent*>(event);
    // For a sent message SendWindowMessage reads this result from the event afterwards; for a
    // posted one it goes away with the event.
    message->SetResult(OnMessage(message->Message(), message->WParam(), message->LParam()));
    return true;
  }
  return QDialog::event(event);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
  // The Enter key of the number pad carries KeypadModifier and must still count as plain. Enter
  // with Ctrl, Shift or Alt goes on to QDialog.
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Enter is the dialog's OK command wherever the focus is, unless the
    // focused control used the key itself (a push button clicks itself).
    OnOK();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void EndOpenDialogs(const QWidget* keep) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == keep) continue;
    // CDialog declares no Q_OBJECT, so qobject_cast could not tell it from other dialogs.
    if (auto* dialog = dynamic_cast<CDialog*>(window)) {
      // A dialog still inside OnInitDialog only records IDCANCEL here, and its DoModal returns
      // that without showing the window.
      if (dialog->IsModalRunning()) dialog->EndDialog(IDCANCEL);
    } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
      if (box->isVisible()) box->done(QMessageBox::Cancel);
    }
  }
}

bool PostWindowMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (target == nullptr) return false;
  // The event queue takes ownership of a posted event and deletes it after delivery, so it has to
  // come from new.
  QCoreApplication::postEvent(target, new CWindowMessageEvent(message, wParam, lParam));
  return true;
}

std::intptr_t SendWindowMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (target == nullptr) return 0;
  // On the stack, since sendEvent returns only after delivery and the result is read from the
  // event afterwards.
  CWindowMessageEvent event(message, wParam, lParam);
  QCoreApplication::sendEvent(target, &event);
  return event.Result();
}

}  // namespace platform
