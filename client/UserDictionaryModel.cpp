#include "client/UserDictionaryModel.h"

#include <algorithm>

#include "client/UserDicTexts.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr std::string_view kInsertPrefix = "<userword type=\"insert\"";

std::string Fields(const CUserWordFields& fields) {
  return "<word>" + HexEncode(fields.m_word) + "</word><cat>" + HexEncode(fields.m_cat) + "</cat><word2>" +
         HexEncode(fields.m_word2) + "</word2><cat2>" + HexEncode(fields.m_cat2) + "</cat2>";
}

// The order of words of one sort key: without regard to case, then bytewise.
bool ListOrder(const std::string& a, const std::string& b) {
  const std::string lowerA = platform::MakeLower1252(a);
  const std::string lowerB = platform::MakeLower1252(b);
  if (lowerA != lowerB) {
    return std::lexicographical_compare(lowerA.begin(), lowerA.end(), lowerB.begin(), lowerB.end(),
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
  }
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

std::string UserTextTo1252(std::string_view utf8, bool* replaced) {
  std::string text = platform::Utf8To1252(utf8, '?');
  if (replaced != nullptr) *replaced = platform::Cp1252ToUtf8(text) != utf8;
  return text;
}

std::vector<CUserWordRow> ParseUserWordsReply(const std::string& reply) {
  std::vector<CUserWordRow> rows;
  CXmlDoc doc;
  if (!doc.SetDoc(reply) || !doc.FindElem("xml") || !doc.FindChildElem("userwords") || !doc.IntoElem()) return rows;
  while (doc.FindChildElem("userword")) {
    if (!doc.IntoElem()) continue;
    CUserWordRow row;
    doc.ResetChildPos();
    if (doc.FindChildElem("id")) row.m_id = doc.GetChildData();
    row.m_word = GetChildValue(doc, "word", "", true);
    row.m_cat = GetChildValue(doc, "cat", "", true);
    row.m_word2 = GetChildValue(doc, "word2", "", true);
    row.m_cat2 = GetChildValue(doc, "cat2", "", true);
    doc.OutOfElem();
    if (!row.m_id.empty() && !row.m_word.empty() && !row.m_word2.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

std::string MakeInsertItem(const CUserWordFields& fields) {
  return "<userword type=\"insert\">" + Fields(fields) + "</userword>";
}

std::string MakeUpdateItem(const std::string& id, const CUserWordFields& fields) {
  return "<userword type=\"update\"><id>" + XmlEscape(id) + "</id>" + Fields(fields) + "</userword>";
}

std::string MakeDeleteItem(const std::string& id) {
  return "<userword type=\"delete\"><id>" + XmlEscape(id) + "</id></userword>";
}

std::vector<std::string> SplitErrorMessages(const std::string& text, const std::string& language) {
  std::vector<std::string> pieces;
  static constexpr std::string_view kEnd = "</xml>";
  if (text.find("<xml>") == std::string::npos) {
    pieces.push_back(text);
  } else {
    std::size_t start = 0;
    for (std::size_t end = text.find(kEnd); end != std::string::npos; end = text.find(kEnd, start)) {
      pieces.push_back(text.substr(start, end + kEnd.size() - start));
      start = end + kEnd.size();
    }
  }
  std::vector<std::string> messages;
  for (const std::string& piece : pieces) {
    // An error document shows its error text, not its markup.
    std::string message = piece;
    CXmlDoc doc;
    if (doc.SetDoc(piece) && doc.FindElem("xml") && doc.FindChildElem("error")) message = doc.GetChildData();
    messages.push_back(LanguagePart(message, language));
  }
  return messages;
}

CUserDictionaryModel::CUserDictionaryModel(IUserWordsAccess& access, IClientPrompts& prompts, std::string language)
    : m_access(access), m_prompts(prompts), m_language(std::move(language)), m_wait(SleepingPollWait()) {}

std::string CUserDictionaryModel::LabelText(int controlId, std::string_view language) {
  if (language != "DE") {
    switch (controlId) {
      case 0:
        return "User dictionary";
      case 1055:
        return "English word";
      case 1056:
        return "English category";
      case 1057:
        return "German category";
      case 1058:
        return "German word";
      default:
        break;
    }
  }
  return TemplateText(168, controlId);
}

std::string CUserDictionaryModel::Text(std::uint32_t id) const { return UserDicText(id, m_language); }

int CUserDictionaryModel::AddListItem(const std::string& text, int data) {
  ListItem added{text, data, GetSortKey(m_language, text)};
  // After every item that sorts before or equal to it, as a sorted list box does.
  const auto at = std::upper_bound(m_list.begin(), m_list.end(), added, [](const ListItem& a, const ListItem& b) {
    const int byKey = CompareSortKeys(a.m_key, b.m_key);
    return byKey != 0 ? byKey < 0 : ListOrder(a.m_text, b.m_text);
  });
  const int index = static_cast<int>(at - m_list.begin());
  m_list.insert(at, std::move(added));
  return index;
}

int CUserDictionaryModel::RowOfListItem(int listIndex) const {
  if (listIndex < 0 || listIndex >= static_cast<int>(m_list.size())) return -1;
  const int row = m_list[static_cast<std::size_t>(listIndex)].m_data;
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

void CUserDictionaryModel::SelectListItem(int index) {
  m_curSel = index >= 0 && index < static_cast<int>(m_list.size()) ? index : -1;
  OnSelChange();
}

void CUserDictionaryModel::LoadUserWords() {
  m_prompts.SetWaitCursor(true);
  m_rows.clear();
  m_list.clear();
  m_curSel = -1;
  if (m_access.GetIsConnected() == 0) {
    ShowErrors(Text(userdic_text::kConnectionLost));
  } else if (const std::string error = m_access.UserWords(m_language); !error.empty()) {
    ShowErrors(error);
  } else if (!m_wait([this] { return m_access.GetUserWordsFinished() != 0; })) {
    // A reply that never came is no empty dictionary.
    ShowErrors(Text(userdic_text::kConnectionLost));
  } else if (m_access.GetHasErrors() != 0) {
    ShowErrors(m_access.GetLastError());
    m_access.RemoveLastError();
  } else {
    m_lastReply = m_access.GetUserWords();
  }
  m_rows = ParseUserWordsReply(m_lastReply);
  for (std::size_t i = 0; i < m_rows.size(); ++i) AddListItem(m_rows[i].m_word, static_cast<int>(i));
  m_fields = {};
  m_stored = {};
  m_storedId.clear();
  m_curSel = -1;
  m_prevSel = -1;
  m_copyDeleteEnabled = false;
  m_prompts.SetWaitCursor(false);
}

void CUserDictionaryModel::OnSelChange() {
  if (m_curSel < 0) {
    m_copyDeleteEnabled = false;
    m_prevSel = -1;
    return;
  }
  m_copyDeleteEnabled = true;
  CheckUnsavedChanges(m_prevSel);
  // An apply above may have moved the selection.
  const int row = RowOfListItem(m_curSel);
  if (row >= 0) {
    const CUserWordRow& selected = m_rows[static_cast<std::size_t>(row)];
    m_fields = {selected.m_word, selected.m_cat, selected.m_word2, selected.m_cat2};
    m_stored = m_fields;
    m_storedId = selected.m_id;
  }
  m_prevSel = m_curSel;
}

bool CUserDictionaryModel::CheckUnsavedChanges(int listIndex) {
  if (m_fields == m_stored) return true;
  if (m_prompts.Ask(Text(userdic_text::kApplyQuestion), Text(userdic_text::kApplyQuestionTitle))) {
    ApplyEntry(listIndex, true);
  }
  return true;
}

void CUserDictionaryModel::ApplyEntry(int listIndex, bool report) {
  const CUserWordFields fields = m_fields;
  if (fields.m_word.empty() || fields.m_word2.empty()) {
    if (report) m_prompts.Inform(Text(userdic_text::kMissingData), Text(userdic_text::kMissingDataTitle));
  } else if (listIndex < 0) {
    m_rows.push_back({"", fields.m_word, fields.m_cat, fields.m_word2, fields.m_cat2, MakeInsertItem(fields)});
    m_curSel = AddListItem(fields.m_word, static_cast<int>(m_rows.size() - 1));
  } else if (const int row = RowOfListItem(listIndex); row >= 0) {
    CUserWordRow& entry = m_rows[static_cast<std::size_t>(row)];
    entry.m_word = fields.m_word;
    entry.m_cat = fields.m_cat;
    entry.m_word2 = fields.m_word2;
    entry.m_cat2 = fields.m_cat2;
    // A row added in this dialog is still an insert; a loaded one is updated
    // under its own id.
    entry.m_change = std::string_view(entry.m_change).substr(0, kInsertPrefix.size()) == kInsertPrefix
                         ? MakeInsertItem(fields)
                         : MakeUpdateItem(entry.m_id, fields);
    m_list.erase(m_list.begin() + listIndex);
    m_curSel = AddListItem(entry.m_word, row);
  }
  m_stored = fields;
}

void CUserDictionaryModel::OnNew() {
  CheckUnsavedChanges(-1);
  m_fields = {};
  m_stored = {};
  m_storedId.clear();
  m_curSel = -1;
  OnSelChange();
}

void CUserDictionaryModel::OnCopy() {
  m_storedId.clear();
  m_curSel = -1;
  OnSelChange();
}

void CUserDictionaryModel::OnApply() {
  ApplyEntry(m_curSel, true);
  OnSelChange();
}

void CUserDictionaryModel::OnDelete() {
  if (m_curSel < 0) {
    m_prompts.Inform(Text(userdic_text::kSelectFirst), Text(userdic_text::kSelectFirstTitle));
  } else if (m_prompts.Ask(Text(userdic_text::kDeleteQuestion), Text(userdic_text::kDeleteQuestionTitle))) {
    if (const int row = RowOfListItem(m_curSel); row >= 0) {
      CUserWordRow& entry = m_rows[static_cast<std::size_t>(row)];
      // A pending insert is withdrawn: nothing is sent for the row.
      entry.m_change = std::string_view(entry.m_change).substr(0, kInsertPrefix.size()) == kInsertPrefix
                           ? std::string()
                           : MakeDeleteItem(entry.m_id);
    }
    m_list.erase(m_list.begin() + m_curSel);
    m_curSel = -1;
    m_fields = {};
    m_stored = {};
    m_storedId.clear();
  }
  OnSelChange();
}

CUserDictionaryModel::DialogEnd CUserDictionaryModel::OnSave() {
  ApplyEntry(m_curSel, false);
  CollectChanges();
  return kEndOk;
}

CUserDictionaryModel::DialogEnd CUserDictionaryModel::OnCancelButton() {
  const bool pending = std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const CUserWordRow& row) { return !row.m_change.empty(); });
  if ((m_fields != m_stored || pending) &&
      m_prompts.Ask(Text(userdic_text::kUnsavedOnClose), Text(userdic_text::kUnsavedOnCloseTitle))) {
    ApplyEntry(m_curSel, false);
    CollectChanges();
    return kEndOk;
  }
  return kEndCancel;
}

void CUserDictionaryModel::AfterAddons(bool importSent) {
  if (importSent) LoadUserWords();
}

void CUserDictionaryModel::CollectChanges() {
  m_collected.clear();
  for (const CUserWordRow& row : m_rows) m_collected += row.m_change;
}

void CUserDictionaryModel::ShowErrors(const std::string& text) {
  const CAdminContact contact{m_access.GetSAName(), m_access.GetSAPhone(), m_access.GetSAEmail()};
  for (const std::string& message : SplitErrorMessages(text, m_language)) m_prompts.ShowError(message, contact);
}
