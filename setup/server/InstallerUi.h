#pragma once
// What the installer shows while it works: the progress bar, the status
// text, message boxes and the occasional page in the browser. The wizard's
// progress page implements IInstallerUi on its widgets (marshalling each
// call from the installer's worker thread to the window's thread, a message
// box as a blocking call through platform::MessageBoxes(), a page through
// the layer's safe link opening); headless runs and tests use
// CRecordingInstallerUi.
//
// The end of a run is not reported here: the installer posts the window
// message 0x1400 to its notify window (see CServerInstaller::SetNotifyWindow).
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

class IInstallerUi {
 public:
  // Buttons and icons of ShowMessage (the window layer's message box types,
  // combined with "|").
  static constexpr unsigned kOk = platform::MB_OK;
  static constexpr unsigned kOkCancel = platform::MB_OKCANCEL;
  static constexpr unsigned kYesNo = platform::MB_YESNO;
  static constexpr unsigned kIconError = platform::MB_ICONERROR;
  static constexpr unsigned kIconQuestion = platform::MB_ICONQUESTION;
  static constexpr unsigned kIconWarning = platform::MB_ICONWARNING;
  static constexpr unsigned kIconInformation = platform::MB_ICONINFORMATION;
  // Answers of ShowMessage.
  static constexpr int kIdOk = platform::IDOK;
  static constexpr int kIdCancel = platform::IDCANCEL;
  static constexpr int kIdYes = platform::IDYES;
  static constexpr int kIdNo = platform::IDNO;

  virtual ~IInstallerUi() = default;

  // Moves the progress bar (range 1 to 100) to `position` and repaints it at
  // once. Called from the worker thread; must not wait for the user.
  virtual void SetProgressPosition(int position) = 0;
  // Shows `text` (Windows-1252) as the status line and repaints it at once.
  // Called from the worker thread; must not wait for the user.
  virtual void SetStatusText(const std::string& text) = 0;
  // A modal message box owned by the wizard; blocks the calling thread until
  // the user answered and returns the answer (kIdOk, ...). `type` combines
  // buttons and icon.
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned type) = 0;
  // Opens `url` (http or https) in the user's browser.
  virtual void OpenUrl(const std::string& url) = 0;
};

// Records every call (thread-safe) and answers message boxes from a queue
// of scripted answers, kIdOk (or kIdYes for a question) when it is empty.
class CRecordingInstallerUi : public IInstallerUi {
 public:
  struct Message {
    std::string text;
    std::string caption;
    unsigned type = 0;
  };

  void SetProgressPosition(int position) override;
  void SetStatusText(const std::string& text) override;
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;
  void OpenUrl(const std::string& url) override;

  // Queues the answer of the next message box.
  void QueueAnswer(int answer);

  std::vector<int> Positions() const;
  std::vector<std::string> StatusTexts() const;
  std::vector<Message> Messages() const;
  std::vector<std::string> OpenedUrls() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<int> m_positions;
  std::vector<std::string> m_statusTexts;
  std::vector<Message> m_messages;
  std::vector<std::string> m_urls;
  std::deque<int> m_answers;
};
