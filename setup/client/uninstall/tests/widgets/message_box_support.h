#pragma once
// The uninstallers' windows in the widget tests: the real message boxes
// are answered (after a screenshot) by a timer that finds them open, and a
// private machine per test.
#include <QMessageBox>
#include <string>
#include <vector>

namespace uninstall_test {

// Answers the message boxes that open next, one after the other: each is
// saved as <name>-<language>.png and closed with its button. What each box
// said (title and text, UTF-8) is collected.
class MessageBoxAnswerer {
 public:
  struct Answer {
    std::string screenshot;  // name of the screenshot; empty: none
    QMessageBox::StandardButton button;
  };
  MessageBoxAnswerer(std::string language, std::vector<Answer> answers);
  ~MessageBoxAnswerer();
  const std::vector<std::string>& Seen() const { return m_seen; }
  // The answers not used.
  std::size_t Left() const { return m_answers.size(); }

 private:
  void Poll();

  std::string m_language;
  std::vector<Answer> m_answers;
  std::vector<std::string> m_seen;
  int m_timer = 0;
  class Poller;
  Poller* m_poller = nullptr;
};

}  // namespace uninstall_test
