/*
 * Keeps an XML configuration both as raw text and as a parsed document, and passes messages on to
 * the registered observers. LoadConfigFile ends in SetConfig, which replaces text and document
 * together so that they stay in step. ReadConnectionSettings searches that shared document by
 * moving its position, so it rewinds before it starts.
 */
#include "foundation/Communicator.h"

#include <fstream>

#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"

namespace {

// A number of the connection settings: its digits after spaces or tabs and
// a sign; one beyond the int range is no number we can use (0).
constexpr NumberRule kSettingNumber{NumberRule::Blanks::kSpaceTab, NumberRule::Sign::kPlusMinus,
                                    NumberRule::Beyond::kZero};

int SettingNumber(const std::string& text) { return static_cast<int>(LeadingNumber(text, INT32_MAX, kSettingNumber)); }

std::string Trimmed(const std::string& line) {
  const char* blanks = "\r\n\t ";
  const std::string::size_type first = line.find_first_not_of(blanks);
  // A line of blanks alone must end here: substr would throw std::out_of_range for a start of
  // npos.
  if (first == std::string::npos) return std::string();
  // For "\t<a> \r" the first kept index is 1 and the last is 3, so 3 - 1 + 1 = 3 characters
  // remain.
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool CCommunicator::SetConfig(std::string_view text) {
  m_config = std::string(text);
  m_configDoc.SetDoc(m_config);
  return true;
}

bool CCommunicator::LoadConfigFile(std::string_view path) {
  std::ifstream in(platform::PathForReading(path), std::ios::binary);
  if (!in) return false;
  std::string joined;
  std::string line;
  while (std::getline(in, line)) joined += Trimmed(line);
  // SetConfig is virtual, so a derived class that overrides it also receives configurations loaded
  // from a file.
  return SetConfig(joined);
}

int CCommunicator::AddObserver(CCommObserver* observer) {
  m_observers.push_back(observer);
  return static_cast<int>(m_observers.size()) - 1;
}

bool CCommunicator::DispatchMessage(CConnection* connection, const std::string& text) {
  // An observer may destroy this object during the call, so nothing after it may touch a member.
  NotifyObservers([&](CCommObserver* observer) { observer->OnMessage(connection, text); });
  return true;
}

CCommunicator::ConnectionSettings CCommunicator::ReadConnectionSettings() {
  ConnectionSettings settings;
  m_configDoc.ResetPos();
  if (!m_configDoc.FindElem("xml") || !m_configDoc.FindChildElem("connection") || !m_configDoc.IntoElem()) {
    return settings;
  }
  // Without a <type> element the defaults stay, and hasType tells this case from a port that reads
  // as 0.
  if (m_configDoc.FindChildElem("type")) {
    settings.hasType = true;
    settings.port = SettingNumber(m_configDoc.GetChildAttrib("port"));
    settings.server = m_configDoc.GetChildAttrib("server");
    settings.maxRetry = SettingNumber(m_configDoc.GetChildAttrib("maxretry"));
  }
  m_configDoc.ResetPos();
  return settings;
}
