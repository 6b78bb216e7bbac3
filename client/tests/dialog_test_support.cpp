/*
 * Drives dialogs with clicks and key events, answers file choosers from a list, and puts shell
 * stubs at the front of PATH in place of programs. Stubs and test talk through files in one
 * folder: .pid and the argument file at the start, .release to let a held stub go on, .ended once
 * its work is through. The helper objects put the file chooser and the environment back when they
 * are destroyed.
 */
#include "client/tests/dialog_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process/ChildProcess.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/Screenshot.h"

namespace dialog_test {

namespace fs = std::filesystem;

void QueueRun(platform::testing::CScriptedUi& ui, const std::string& screenshot, const std::string& language,
              std::function<void(platform::CDialog&)> act) {
  ui.QueueAnswer([screenshot, language, act = std::move(act)](platform::CDialog& dialog) {
    // Result 0 marks a dialog that act did not end, which then counts as cancelled. Clearing it
    // first keeps an earlier run's result from passing as this one's.
    dialog.setResult(0);
    dialog.show();
    // Delivers the pending show and paint events before the screenshot is taken.
    QCoreApplication::processEvents();
    if (!screenshot.empty()) {
      EXPECT_NE(platform::testing::SaveScreenshot(dialog, screenshot, language), "") << screenshot;
    }
    act(dialog);
    return dialog.result() != 0 ? dialog.result() : platform::IDCANCEL;
  });
}

// A failed ASSERT leaves only this helper; the calling test goes on. The enabled check matters
// because click() on a disabled button silently does nothing.
void Click(platform::CDialog& dialog, int id) {
  auto* button = dialog.GetDlgItemAs<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  ASSERT_FALSE(button->isHidden()) << id;
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

void Type(platform::CDialog& dialog, int id, const QString& text) {
  auto* edit = dialog.GetDlgItemAs<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->setFocus();
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(edit, c.toLatin1());
    } else {
      // A character without a key of its own arrives as the text of a key
      // event, as an input method delivers it.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &release);
    }
  }
}

// Deletes by key, so the field's key handling runs and it is empty in between. An empty text just
// leaves it cleared.
void Retype(platform::CDialog& dialog, int id, const QString& text) {
  auto* edit = dialog.GetDlgItemAs<QLineEdit>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  Type(dialog, id, text);
}

// The whole text must match, and the first match wins. Nothing is asserted, so the caller has to
// check the result.
bool SelectRow(platform::CDialog& dialog, int id, const std::string& text) {
  auto* list = dialog.GetDlgItemAs<QListWidget>(id);
  if (list == nullptr) return false;
  for (int row = 0; row < list->count(); ++row) {
    if (platform::FromQString(list->item(row)->text()) == text) {
      list->setCurrentRow(row);
      return true;
    }
  }
  return false;
}

std::vector<std::string> ListTexts(platform::CDialog& dialog, int id) {
  std::vector<std::string> texts;
  if (auto* list = dialog.GetDlgItemAs<QListWidget>(id)) {
    for (int row = 0; row < list->count(); ++row) texts.push_back(platform::FromQString(list->item(row)->text()));
  }
  return texts;
}

// A control that is invisible only because a parent is hidden still counts as shown.
bool Shown(platform::CDialog& dialog, int id) {
  QWidget* control = dialog.GetDlgItem(id);
  return control != nullptr && !control->isHidden();
}

// The replaced chooser is kept for the destructor, so nested objects must end in reverse order.
ScriptedFiles::ScriptedFiles() : m_previous(SetFileChooser(this)) {}

ScriptedFiles::~ScriptedFiles() { SetFileChooser(m_previous); }

std::string ScriptedFiles::Next() {
  if (m_answers.empty()) {
    ADD_FAILURE() << "an unexpected file dialog";
    return {};
  }
  std::string answer = m_answers.front();
  m_answers.erase(m_answers.begin());
  return answer;
}

std::string ScriptedFiles::OpenFile(QWidget* /*parent*/, const std::string& filter, bool mustExist) {
  m_asked.push_back("open " + filter + " " + (mustExist ? "1" : "0"));
  return Next();
}

std::string ScriptedFiles::SaveFile(QWidget* /*parent*/) {
  m_asked.push_back("save");
  return Next();
}

namespace {

// A stand-in that writes its process id to `out`.pid and its arguments, one
// a line, to `out` (under another name first and renamed, so a reader never
// sees half), then runs `rest`.
void WriteStub(const fs::path& program, const fs::path& out, const std::string& rest) {
  {
    // The pid is written before the argument file, so once Arguments sees its file, Gone can read
    // the pid. The temporary stream closes with this statement, before the script is made
    // executable.
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << out.string() << ".pid'\nprintf '%s\\n' \"$@\" > '"
                           << out.string() << ".new'\nmv '" << out.string() << ".new' '" << out.string() << "'\n"
                           << rest;
  }
  fs::permissions(program, fs::perms::owner_all);
}

}  // namespace

StubPrograms::StubPrograms(const fs::path& folder, const std::vector<std::string>& names) : m_folder(folder) {
  fs::create_directories(folder / "bin");
  fs::create_directories(folder / "tmp");
  for (const std::string& name : names) WriteStub(folder / "bin" / name, folder / name, "");
  const char* path = std::getenv("PATH");
  m_oldPath = path != nullptr ? path : "";
  const char* temp = std::getenv("TMPDIR");
  m_hadTemp = temp != nullptr;
  if (m_hadTemp) m_oldTemp = temp;
  ::setenv("PATH", ((folder / "bin").string() + ":" + m_oldPath).c_str(), 1);
  ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
}

StubPrograms::~StubPrograms() {
  for (const std::string& name : m_held) Release(name);
  ::setenv("PATH", m_oldPath.c_str(), 1);
  if (m_hadTemp) {
    ::setenv("TMPDIR", m_oldTemp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// Waits up to 3000 times 20 ms, 60 seconds, then gives an empty text. An argument file from an
// earlier start of the same stub ends the wait at once.
std::string StubPrograms::Arguments(const std::string& name) const {
  const fs::path file = m_folder / name;
  for (int i = 0; i < 3000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadFile(file);
}

void StubPrograms::Hold(const std::string& name, int exitCode, const std::string& then) {
  HoldAs(name, then, "exit " + std::to_string(exitCode) + "\n", false);
}

void StubPrograms::HoldStarted(const std::string& name, const std::string& then) { HoldAs(name, then, "", true); }

void StubPrograms::HoldAs(const std::string& name, const std::string& then, const std::string& end, bool apart) {
  const fs::path release = m_folder / (name + ".release");
  const fs::path ended = m_folder / (name + ".ended");
  // A leftover .release would let the new stub through at once, and a leftover .ended would report
  // it finished.
  fs::remove(release);
  fs::remove(ended);
  // The stub gives up after 1200 rounds of 0.05 s, about 60 seconds, and goes on as if released.
  // The text in then is pasted right before the command that writes .ended, so it needs its own
  // line end.
  const std::string held = "i=0\nwhile [ ! -e '" + release.string() +
                           "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n" + then + ": > '" +
                           ended.string() + "'\n";
  WriteStub(m_folder / "bin" / name, m_folder / name, (apart ? "(\n" + held + ") &\n" : held) + end);
  m_held.push_back(name);
}

bool StubPrograms::Ended(const std::string& name) const {
  const fs::path file = m_folder / (name + ".ended");
  for (int i = 0; i < 3000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(file);
}

// Reads the pid once without waiting for it, so call this after Arguments. False means that no pid
// was found or that the process still ran after 1500 times 20 ms, 30 seconds.
bool StubPrograms::Gone(const std::string& name) const {
  const std::string pid = ReadFile(m_folder / (name + ".pid"));
  if (pid.empty()) return false;
  for (int i = 0; i < 1500; ++i) {
    if (!platform::IsProcessRunning(static_cast<pid_t>(std::stoi(pid)))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Only the file's existence counts. Release must follow Hold, which removes an earlier .release.
void StubPrograms::Release(const std::string& name) { std::ofstream(m_folder / (name + ".release")) << "go"; }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace dialog_test
