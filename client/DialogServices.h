#pragma once
// The window layer's side of the user-word and settings logic: the message
// dialogs behind IClientPrompts, the modal wait behind PollWait, the message
// bus behind ILanguageBroadcast, and the file dialogs the import and export
// commands open (behind IFileChooser, so tests choose the files).
#include <QPointer>
#include <chrono>
#include <string>

#include "client/UserDicServices.h"

class QWidget;

// The client's message dialogs over `parent` in `language`: the question
// dialog (template 169 German / 312 otherwise) without its do-not-ask-again
// box (no caller of these prompts keeps that choice), the information dialog
// (324 / 323) and the error dialog with the administrator's contact; the
// application's wait cursor.
class CWindowPrompts : public IClientPrompts {
 public:
  // `parent` may be null (the dialogs then have no owner).
  CWindowPrompts(QWidget* parent, std::string language);
  // Any wait cursor still on goes off.
  ~CWindowPrompts() override;
  CWindowPrompts(const CWindowPrompts&) = delete;
  CWindowPrompts& operator=(const CWindowPrompts&) = delete;

  void SetParent(QWidget* parent) { m_parent = parent; }
  void SetLanguage(std::string language) { m_language = std::move(language); }
  const std::string& GetLanguage() const { return m_language; }

  bool Ask(const std::string& question, const std::string& title) override;
  void Inform(const std::string& message, const std::string& title) override;
  void ShowError(const std::string& message, const CAdminContact& contact) override;
  // Calls nest: the cursor goes off with the last "off".
  void SetWaitCursor(bool on) override;

 private:
  QPointer<QWidget> m_parent;
  std::string m_language;
  int m_waitCursors = 0;
};

// The client's waiting rule on the window layer's modal wait: the window
// keeps painting while the accessor works, user input is held back.
PollWait ModalPollWait(std::chrono::milliseconds period = kPollPeriod, int maxPolls = kMaxPolls);

// The language message through the message bus: message 0x1800 (no
// arguments) is posted to every window of the user's programs whose title
// contains "Kelmorad" in any case (the product's windows write it
// "KELMORAD"), the sender's own window left out.
class CMessageBusLanguageBroadcast : public ILanguageBroadcast {
 public:
  static constexpr const char* kTitlePart = "Kelmorad";

  // `own` (may be null) is the window that is left out.
  explicit CMessageBusLanguageBroadcast(QWidget* own = nullptr) : m_own(own) {}
  void PostLanguageChanged() override;
  // How many windows took the last message.
  int LastReached() const { return m_reached; }

 private:
  QPointer<QWidget> m_own;
  int m_reached = 0;
};

// The file dialogs of the import and export commands. Paths are the file
// system's (UTF-8); empty when the user cancelled.
class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // A file-open dialog with `filter` (Qt's form; empty: all files); with
  // `mustExist` only existing files are accepted.
  virtual std::string OpenFile(QWidget* parent, const std::string& filter, bool mustExist) = 0;
  // A save-file dialog without a proposed name, default extension or
  // filter, asking before it overwrites a file.
  virtual std::string SaveFile(QWidget* parent) = 0;
};

// The program's file dialogs: Qt's own (never the desktop's, so they speak
// the interface language) unless one was installed (not owned).
IFileChooser& FileChooser();
// Installs `chooser` (must outlive its use); null restores Qt's. Returns
// the one installed before (null for Qt's).
IFileChooser* SetFileChooser(IFileChooser* chooser);
