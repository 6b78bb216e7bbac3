#pragma once
// CDialog: the dialog base every window of the system derives from. It keeps
// the shape the dialogs are written in: a template id, DoModal with
// OnInitDialog before the window shows and EndDialog with a numeric result,
// controls addressed by id, timers by id, window messages to OnMessage, and
// OnOK/OnCancel for Enter and Escape (the close box counts as Escape).
//
// A dialog builds its controls in its constructor (that is its template),
// giving each its id with AddControl. Texts are Windows-1252 std::strings;
// they are converted to Qt's strings only inside this layer.
//
// Sizes: Qt places a window's frame outside the widget, so what the dialogs
// call the window's size and its client size are the same here.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Controls.h"
#include "platform/ui/WindowMessage.h"

class QEventLoop;

namespace platform {

// Results of modal dialogs and message boxes.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class CDialog : public QDialog {
 public:
  // A dialog of template `templateId`, owned by `parent` (may be null).
  explicit CDialog(int templateId, QWidget* parent = nullptr);
  ~CDialog() override;

  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  int GetTemplateId() const { return m_templateId; }

  // Runs the dialog modally: OnInitDialog, then the window shows and the
  // call returns the result EndDialog was given. When OnInitDialog already
  // ended the dialog, DoModal returns that result at once and the window never
  // shows. A test may install a modal hook (SetModalHook) that answers in
  // place of the user after OnInitDialog.
  virtual int DoModal();
  // Ends the modal run with `result` (also from inside OnInitDialog, see
  // DoModal); a dialog that is not running modally is hidden.
  void EndDialog(int result);
  // True between the start of DoModal and its return.
  bool IsModalRunning() const { return m_modalRunning; }

  // Called by DoModal before the window shows; here UpdateData(false), so
  // derived dialogs call it first. Returns true to give the focus to the
  // first control, false when it set the focus itself.
  virtual bool OnInitDialog();
  // Enter: by default UpdateData(true), then EndDialog(IDOK) when it
  // succeeded.
  virtual void OnOK();
  // Escape and the close box: by default EndDialog(IDCANCEL) without data
  // exchange. A dialog that stays open simply does not end.
  virtual void OnCancel();
  // A click on the button with `id` (every button added with AddControl
  // reports here). By default IDOK runs OnOK and IDCANCEL runs OnCancel.
  virtual void OnCommand(int id);

  // Data exchange between controls and members: DoDataExchange(save); the
  // result is DoDataExchange's.
  bool UpdateData(bool saveAndValidate = true);
  // Reads the controls into the members (save) or writes the members into the
  // controls; returns false when a value does not validate. Empty here.
  virtual bool DoDataExchange(bool save);

  // Controls by id. AddControl makes `control` a child of the dialog when it
  // has no parent yet and gives it `id`; a button's clicks reach OnCommand(id).
  // It returns `control`.
  template <typename Control>
  Control* AddControl(int id, Control* control) {
    AddControlWidget(id, control);
    return control;
  }
  // The control with `id`, or null.
  QWidget* GetDlgItem(int id) const { return FindDlgItem(this, id); }
  template <typename Control>
  Control* GetDlgItemAs(int id) const {
    return dynamic_cast<Control*>(GetDlgItem(id));
  }
  // False when the control is missing (or has no text).
  bool SetDlgItemText(int id, std::string_view text1252);
  // Empty when the control is missing.
  std::string GetDlgItemText(int id) const;
  // Check states (BST_*): CheckDlgButton does nothing for a missing control;
  // IsDlgButtonChecked gives BST_UNCHECKED for one.
  void CheckDlgButton(int id, int state);
  int IsDlgButtonChecked(int id) const;
  // Enabling and showing by id; false when the control is missing.
  bool EnableDlgItem(int id, bool enable);
  bool ShowDlgItem(int id, bool show);
  // False when the control is missing.
  bool IsDlgItemEnabled(int id) const;
  // Whether the control is not hidden (shown once its window shows); false
  // when it is missing.
  bool IsDlgItemVisible(int id) const;
  // The id of the control that has the keyboard focus, 0 when none of the
  // dialog's controls has it.
  int GetFocusId() const;

  // The window title in Windows-1252.
  void SetWindowText(std::string_view text1252);
  std::string GetWindowText() const;

  // Timers by id: SetTimer starts (or restarts, with the new period) timer
  // `id` and returns `id`; OnTimer(id) runs on every expiry until KillTimer.
  // KillTimer returns false when no such timer runs.
  std::uintptr_t SetTimer(std::uintptr_t id, unsigned elapseMs);
  bool KillTimer(std::uintptr_t id);
  virtual void OnTimer(std::uintptr_t id);

  // Window messages: PostMessage queues the message (returns true);
  // SendMessage delivers it at once and returns OnMessage's result.
  bool PostMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  std::intptr_t SendMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  // Every window message that reaches the dialog (posted, sent, or from
  // another program through the message bus). The result goes back to a
  // sender. Here: 0.
  virtual std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

  // The modal hook (for tests): when set, DoModal calls it after OnInitDialog
  // instead of showing the dialog; a value it returns is DoModal's result,
  // nothing lets the dialog run as usual. Process-wide; an empty function
  // removes it.
  using ModalHook = std::function<std::optional<int>(CDialog&)>;
  static void SetModalHook(ModalHook hook);

  // QDialog's accept/reject route to OnOK/OnCancel, so Qt's own paths
  // (Escape, the close box) reach the dialog's handlers.
  void accept() override;
  void reject() override;
  // Ends the modal run as well: a dialog hidden during its run (behind a tray
  // icon) keeps running until it is ended, and ending it ends the run.
  void done(int result) override;

 protected:
  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddControlWidget(int id, QWidget* control);
  int RunModalLoop();

  const int m_templateId;
  bool m_modalRunning = false;
  QEventLoop* m_modalLoop = nullptr;  // the running DoModal's loop
  bool m_modalEnded = false;
  bool m_initialising = false;
  std::optional<int> m_endedDuringInit;
  std::map<std::uintptr_t, int> m_timers;  // our id -> Qt's timer id
};

// Ends every dialog of this program whose modal run is under way (with
// IDCANCEL) and every message box still shown, except `keep`: the program's
// own run can then return (a nested modal run ends only when it is ended).
// Their runs return once the caller is back in the event loop.
void EndOpenDialogs(const QWidget* keep);

// Window messages to any window of this program (a CDialog hands them to
// OnMessage): PostWindowMessage queues, SendWindowMessage delivers at once and
// returns the receiver's result (0 when it did not handle it).
bool PostWindowMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
std::intptr_t SendWindowMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam = 0,
                                std::intptr_t lParam = 0);

}  // namespace platform
