#pragma once
// Helpers of the client's dialog tests: a scripted user that drives a
// dialog's widgets (and photographs it) while it runs, file dialogs that
// answer with the test's files, and stand-ins for the desktop's programs
// (xdg-email, xdg-open) first on PATH that record their arguments.
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/DialogServices.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace dialog_test {

// Queues, as the next window's answer, a run of the dialog: it is shown,
// photographed as <screenshot>-<language>.png (when `screenshot` is not
// empty), then `act` works its widgets. The answer is the result the dialog
// ended with, IDCANCEL when `act` left it open.
void QueueRun(platform::testing::CScriptedUi& ui, const std::string& screenshot, const std::string& language,
              std::function<void(platform::CDialog&)> act);

// Clicks the button `id`, which must be shown and enabled.
void Click(platform::CDialog& dialog, int id);
// Types `text` into the edit `id` key by key, as a person does.
void Type(platform::CDialog& dialog, int id, const QString& text);
// Replaces the edit's text (select all, then type).
void Retype(platform::CDialog& dialog, int id, const QString& text);
// Selects the row of list `id` whose text is `text` (1252); false when none.
bool SelectRow(platform::CDialog& dialog, int id, const std::string& text);
// The texts of list `id` (1252), top to bottom.
std::vector<std::string> ListTexts(platform::CDialog& dialog, int id);
// Whether control `id` exists and is not hidden.
bool Shown(platform::CDialog& dialog, int id);

// The file dialogs, installed while the object lives: each call takes the
// next answer (empty: cancelled) and records what it was asked.
class ScriptedFiles : public IFileChooser {
 public:
  ScriptedFiles();
  ~ScriptedFiles() override;
  std::string OpenFile(QWidget* parent, const std::string& filter, bool mustExist) override;
  std::string SaveFile(QWidget* parent) override;

  std::vector<std::string> m_answers;
  std::vector<std::string> m_asked;  // "open <filter> <mustExist>", "save"

 private:
  std::string Next();
  IFileChooser* m_previous;
};

// Stand-ins for `names` in `folder`/bin, first on PATH while the object
// lives; each writes its arguments, one a line, to `folder`/<name>, and
// ends at once (unless held).
// TMPDIR points at `folder`/tmp meanwhile.
class StubPrograms {
 public:
  StubPrograms(const std::filesystem::path& folder, const std::vector<std::string>& names);
  ~StubPrograms();
  StubPrograms(const StubPrograms&) = delete;
  StubPrograms& operator=(const StubPrograms&) = delete;
  // The arguments `name` was started with, one a line; waits (bounded) for
  // a program started detached. Empty when it did not run.
  std::string Arguments(const std::string& name) const;
  // From now on `name`, once it has written its arguments, waits until
  // Release(name) (at most a minute), then runs the shell lines `then` (its
  // arguments in "$@") and ends with `exitCode`, as xdg-email does while
  // the mail program it started runs.
  void Hold(const std::string& name, int exitCode, const std::string& then = {});
  // The same, but as xdg-open does while the program it started runs:
  // `name` ends at once with exit code 0, and the program it started in the
  // background (which keeps its descriptors) waits until Release(name), then
  // runs `then` and ends.
  void HoldStarted(const std::string& name, const std::string& then);
  // Lets a held `name` end (the destructor lets every held one end).
  void Release(const std::string& name);
  // Waits (bounded) until a held `name` that was let go has ended.
  bool Ended(const std::string& name) const;
  // Waits (bounded) until the process of the last `name` started is gone
  // (or has ended and waits to be reaped): it holds nothing any more.
  bool Gone(const std::string& name) const;
  std::filesystem::path TempFolder() const { return m_folder / "tmp"; }

 private:
  // `name` waits for Release(name) and runs `then`, in the background when
  // `apart`; the script ends with `end`.
  void HoldAs(const std::string& name, const std::string& then, const std::string& end, bool apart);

  std::filesystem::path m_folder;
  std::vector<std::string> m_held;
  std::string m_oldPath;
  std::string m_oldTemp;
  bool m_hadTemp = false;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);

}  // namespace dialog_test
