/*
 * Serves the code under test from values the test sets beforehand and keeps the arguments of its
 * calls, so the test can compare them afterwards. The reply and error builders make the XML texts
 * that a test hands to the fake accessor.
 */
#include "client/tests/userdic_support.h"

#include <gtest/gtest.h>

#include "foundation/HexCodec.h"

namespace userdic_test {

std::string FakeAccess::UserWords(const std::string& language) {
  m_languages.push_back(language);
  return m_requestError;
}

std::string FakeAccess::UserChanges(const std::string& changes) {
  m_changes.push_back(changes);
  // One entry is used up per call, even an empty one: with "" and then E queued, the first change
  // adds no error and the second adds E. The return value does not depend on this.
  if (!m_errorsOnChange.empty()) {
    if (!m_errorsOnChange.front().empty()) m_errors.push_back(m_errorsOnChange.front());
    m_errorsOnChange.pop_front();
  }
  return m_requestError;
}

bool RecordingPrompts::Ask(const std::string& question, const std::string& title) {
  m_shown.push_back("ask: " + title);
  m_questions.push_back(question);
  if (m_answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << title;
    return false;
  }
  const bool answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

void RecordingPrompts::Inform(const std::string& message, const std::string& title) {
  m_shown.push_back("info: " + message + " | " + title);
}

void RecordingPrompts::ShowError(const std::string& message, const CAdminContact& contact) {
  m_shown.push_back("error: " + message + " (" + contact.m_name + ")");
}

// Calls `finished` at most three times, so a fake that never finishes gives false at once.
PollWait ImmediateWait() {
  return [](const std::function<bool()>& finished) {
    for (int i = 0; i < 3; ++i) {
      if (finished()) return true;
    }
    return false;
  };
}

std::string UserWordsReply(const std::vector<ReplyEntry>& entries) {
  std::string reply = "<xml><userwords>";
  for (const ReplyEntry& e : entries) {
    // The id goes in as it is.
    reply += "<userword><id>" + e.id + "</id><status>1</status><word>" + HexEncode(e.word) + "</word><cat>" +
             HexEncode(e.cat) + "</cat><word2>" + HexEncode(e.word2) + "</word2><cat2>" + HexEncode(e.cat2) +
             "</cat2></userword>";
  }
  return reply + "</userwords></xml>";
}

std::string ErrorXml(const std::string& text, int number) {
  return "<xml><error>" + text + "</error><errorno>" + std::to_string(number) + "</errorno></xml>";
}

}  // namespace userdic_test
