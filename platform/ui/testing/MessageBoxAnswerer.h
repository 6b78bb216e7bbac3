#pragma once
// Real message boxes (QMessageBox, as the setups' windows show them) in the
// widget tests: a timer finds each one open, saves its picture and answers
// it.
#include <QMessageBox>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

// Answers the message boxes that open next, one after the other: each is
// saved as <name>-<language>.png in `screenshotDir` and closed with its
// button. What each box said (title and text, UTF-8) is collected.
class MessageBoxAnswerer {
 public:
  struct Answer {
    std::string screenshot;  // name of the screenshot; empty: none
    QMessageBox::StandardButton button;
  };
  MessageBoxAnswerer(std::string screenshotDir, std::string language, std::vector<Answer> answers);
#ifdef KELMORAD_SCREENSHOT_DIR
  // The pictures go to the test program's own folder (see Screenshot.h).
  MessageBoxAnswerer(std::string language, std::vector<Answer> answers)
      : MessageBoxAnswerer(KELMORAD_SCREENSHOT_DIR, std::move(language), std::move(answers)) {}
#endif
  ~MessageBoxAnswerer();
  const std::vector<std::string>& Seen() const { return m_seen; }
  // The buttons of each box answered, with their texts (UTF-8).
  using Buttons = std::map<QMessageBox::StandardButton, std::string>;
  const std::vector<Buttons>& SeenButtons() const { return m_seenButtons; }
  // The answers not used.
  std::size_t Left() const { return m_answers.size(); }

 private:
  void Poll();

  std::string m_screenshotDir;
  std::string m_language;
  std::vector<Answer> m_answers;
  std::vector<std::string> m_seen;
  std::vector<Buttons> m_seenButtons;
  int m_timer = 0;
  class Poller;
  Poller* m_poller = nullptr;
};

}  // namespace platform::testing
