/*
 * Answers message boxes from a timer: every 20 ms Poll looks for a visible QMessageBox, records
 * its title, text and buttons, saves a screenshot if asked and clicks the next answer's button.
 */
#include "platform/ui/testing/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <utility>

#include "platform/ui/testing/Screenshot.h"

namespace platform::testing {

class MessageBoxAnswerer::Poller : public QTimer {};

MessageBoxAnswerer::MessageBoxAnswerer(std::string screenshotDir, std::string language, std::vector<Answer> answers)
    : m_screenshotDir(std::move(screenshotDir)),
      m_language(std::move(language)),
      m_answers(std::move(answers)),
      m_poller(new Poller) {
  QObject::connect(m_poller, &QTimer::timeout, [this] { Poll(); });
  m_poller->start(20);
}

MessageBoxAnswerer::~MessageBoxAnswerer() { delete m_poller; }

void MessageBoxAnswerer::Poll() {
  // Once the answers run out, further boxes are neither recorded nor closed.
  if (m_answers.empty()) return;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) continue;
    const Answer answer = m_answers.front();
    // Taken off before the click, whose handlers may open another box and let Poll run again.
    m_answers.erase(m_answers.begin());
    m_seen.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
    Buttons buttons;
    for (QAbstractButton* button : box->buttons()) buttons[box->standardButton(button)] = button->text().toStdString();
    m_seenButtons.push_back(std::move(buttons));
    if (!answer.screenshot.empty()) {
      SaveScreenshotTo(*box, m_screenshotDir, answer.screenshot, m_language);
    }
    // An answer whose button the box lacks is used up without a click, and the box stays open for
    // the next one.
    if (QAbstractButton* button = box->button(answer.button)) button->click();
    return;
  }
}

}  // namespace platform::testing
