#include "client/UserWordsImport.h"

#include <string_view>

#include "client/UserDicTexts.h"
#include "client/UserDictionaryModel.h"

namespace {

// The most queued errors shown after one text (the accessor keeps 1000).
constexpr int kMaxDrainedErrors = 1000;

void RemoveAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

std::string StripXmlWrapper(std::string text) {
  RemoveAll(text, "<xml>");
  RemoveAll(text, "</xml>");
  return text;
}

std::vector<std::string> SplitImportBatches(const std::string& items) {
  static constexpr std::string_view kItemEnd = "</userword>";
  std::vector<std::string> batches;
  std::size_t batchStart = 0;
  int count = 0;
  for (std::size_t at = items.find(kItemEnd); at != std::string::npos; at = items.find(kItemEnd, at)) {
    at += kItemEnd.size();
    if (++count > kImportBatchItems) {
      batches.push_back(items.substr(batchStart, at - batchStart));
      batchStart = at;
      count = 0;
    }
  }
  batches.push_back(items.substr(batchStart));
  return batches;
}

bool HandOverImport(ImportKind kind, const std::string& items, IUserWordsImportSink& sink, bool& handedOver) {
  const std::string text = StripXmlWrapper(items);
  const std::vector<std::string> texts =
      kind == ImportKind::kCsv ? SplitImportBatches(text) : std::vector<std::string>{text};
  sink.OnImportStarting();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    handedOver = true;
    if (!sink.OnUserWordsImported(texts[i], i + 1 < texts.size())) return false;
  }
  return true;
}

CUserWordsImportSender::CUserWordsImportSender(IUserWordsAccess& access, IClientPrompts& prompts,
                                               std::string language)
    : m_access(access), m_prompts(prompts), m_language(std::move(language)), m_wait(SleepingPollWait()) {}

void CUserWordsImportSender::ShowError(const std::string& text) {
  const CAdminContact contact{m_access.GetSAName(), m_access.GetSAPhone(), m_access.GetSAEmail()};
  for (const std::string& message : SplitErrorMessages(text, m_language)) m_prompts.ShowError(message, contact);
}

bool CUserWordsImportSender::SendUserChanges(const std::string& changes, const std::string& language) {
  if (changes.empty()) return true;
  if (const std::string error = m_access.UserChanges("<language>" + language + "</language>" + changes);
      !error.empty()) {
    ShowError(error);
    return false;
  }
  m_prompts.SetWaitCursor(true);
  const bool finished = m_wait([this] { return m_access.GetUserChangesFinished() != 0; });
  m_prompts.SetWaitCursor(false);
  bool sent = finished;
  if (!finished) ShowError(UserDicText(userdic_text::kConnectionLost, m_language));
  // Bounded: a queue that does not shrink must not hold the window forever.
  for (int drained = 0; drained < kMaxDrainedErrors && m_access.GetHasErrors() != 0; ++drained) {
    ShowError(m_access.GetLastError());
    m_access.RemoveLastError();
    sent = false;
  }
  return sent;
}

bool CUserWordsImportSender::OnUserWordsImported(const std::string& items, bool more) {
  if (!SendUserChanges(items, "DE")) return false;
  if (!more) {
    m_prompts.Inform(UserDicText(userdic_text::kImportDone, m_language),
                     UserDicText(userdic_text::kImportDoneTitle, m_language));
  }
  return true;
}
