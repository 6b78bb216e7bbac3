/*
 * Keeps what the installer would show in lists, in call order, with one mutex guarding the lists
 * and the queued answers, so a worker thread can report while another thread reads.
 */
#include "setup/server/InstallerUi.h"

void CRecordingInstallerUi::SetProgressPosition(int position) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_positions.push_back(position);
}

void CRecordingInstallerUi::SetStatusText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_statusTexts.push_back(text);
}

int CRecordingInstallerUi::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages.push_back({text, caption, type});
  if (!m_answers.empty()) {
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  // The mask removes the icon bits, so kYesNo combined with an icon still counts as a question;
  // kOkCancel gets kIdOk.
  return (type & platform::MB_TYPEMASK) == kYesNo ? kIdYes : kIdOk;
}

void CRecordingInstallerUi::OpenUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_urls.push_back(url);
}

void CRecordingInstallerUi::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(answer);
}

// Returns a copy made under the lock, as the other readers do, so the caller's list stays
// unchanged while the installer goes on.
std::vector<int> CRecordingInstallerUi::Positions() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_positions;
}

std::vector<std::string> CRecordingInstallerUi::StatusTexts() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_statusTexts;
}

std::vector<CRecordingInstallerUi::Message> CRecordingInstallerUi::Messages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages;
}

std::vector<std::string> CRecordingInstallerUi::OpenedUrls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_urls;
}
