/*
 * Turns an XML search reply into a header and a run of result records, and finds the key that
 * deciphers the dictionary texts. SetReply must come first: it parses the document, fills the
 * header and leaves the position before the first result. Each ReadNextResult call then moves one
 * result on, until it returns false.
 */
#include "client/SearchReply.h"

#include "client/DisplayText.h"
#include "engine/DictionaryKeys.h"
#include "engine/EntryCoder.h"
#include "engine/ResultWriters.h"
#include "foundation/FileHelpers.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr std::string_view kQuestionMarkWord = "lclclcquestionmarklclclc";

}  // namespace

CSearchReplyReader::CSearchReplyReader(const std::string& contentKey) {
  m_codeTable.BuildExpansionTable();
  if (!contentKey.empty()) m_cipher.SetKey(contentKey);
}

bool CSearchReplyReader::SetReply(const std::string& reply) {
  // Reset before parsing, so a refused reply leaves the defaults (direction "up", no count, no
  // note) and not the previous reply's values.
  m_header = CSearchReplyHeader();
  m_loaded = !reply.empty() && m_doc.SetDoc(reply) && m_doc.FindElem("xml");
  if (!m_loaded) return false;
  m_doc.ResetChildPos();
  if (m_doc.FindChildElem("search") && m_doc.IntoElem()) {
    // Each lookup starts again from the first child, so the order of the elements inside "search"
    // does not matter.
    m_doc.ResetChildPos();
    if (m_doc.FindChildElem("direction")) m_header.direction = m_doc.GetChildData();
    m_doc.ResetChildPos();
    if (m_doc.FindChildElem("resultcount")) {
      m_header.hasResultCount = true;
      // As atol reads it; a count beyond the int range gives its bound.
      m_header.resultCount = static_cast<int>(LeadingNumber(m_doc.GetChildData(), INT32_MAX, NumberRule::kAtol));
    }
    m_doc.ResetChildPos();
    if (m_doc.FindChildElem("noexactmatch") && m_doc.IntoElem()) {
      m_header.hasNote = true;
      m_header.note.id = kNoExactMatchId;
      m_header.note.word = ReplyChild(m_doc, "word");
      m_header.note.relation = ReplyChild(m_doc, "descger") + " - " + ReplyChild(m_doc, "desceng");
      m_header.note.translation = ReplyChild(m_doc, "baseword");
      m_doc.OutOfElem();
    }
    m_doc.OutOfElem();
  }
  // Results are read from the first child of "xml" on.
  m_doc.ResetChildPos();
  return true;
}

// A false return does not tell the end of the results from a result that was turned down.
bool CSearchReplyReader::ReadNextResult(CResultRecord& record) {
  if (!m_loaded || !m_doc.FindChildElem("result") || !m_doc.IntoElem()) return false;
  record = CResultRecord();
  record.id = ReplyChild(m_doc, "id");
  record.searchWord = ReplyChild(m_doc, "searchword");
  record.relation = ReplyChild(m_doc, "relation");
  const std::string stored = ReplyChild(m_doc, "translation");
  // Left before the checks below, so the position is back among the results on every return path.
  // An empty relation passes those checks.
  m_doc.OutOfElem();
  if (record.id.empty() || record.searchWord.empty() || stored.empty()) return false;

  if (IsUserEntryId(record.id)) {
    const std::size_t bar = stored.find('|');
    if (bar == std::string::npos) return false;
    // For "48617573|686F757365" the bar is at 8: the front decodes to "Haus", the rest to "house".
    record.word = HexDecode(std::string_view(stored).substr(0, bar));
    record.translation = HexDecode(std::string_view(stored).substr(bar + 1));
    record.relation = HexDecode(record.relation);
    return true;
  }
  // A wrong key or damaged data gives unreadable or empty texts, not an error.
  const CEntryCoder coder(m_codeTable, m_cipher);
  coder.DecodeStoredText(stored, record.word, record.translation);
  // The marker word can only be found once the text is deciphered, so the replacement comes after
  // decoding.
  ReplaceAll(record.word, kQuestionMarkWord, "?");
  ReplaceAll(record.translation, kQuestionMarkWord, "?");
  return true;
}

std::string LoadContentKey(const std::string& folder) {
  std::string unreadable;
  return LoadContentKey(std::vector<std::string>{folder}, unreadable);
}

std::string LoadContentKey(const std::vector<std::string>& folders, std::string& unreadable) {
  std::vector<std::filesystem::path> files;
  for (const std::string& folder : folders) {
    // The order of the folders is kept, as the first readable key file wins.
    files.push_back(platform::PathForReading(JoinPath(folder, CDictionaryKeys::kKeyFileName, true)).lexically_normal());
  }
  CDictionaryKeys keys;
  std::filesystem::path file;
  if (keys.LoadFirst(files, &file)) return keys.ContentKey();
  unreadable = platform::NativeTo1252(file);
  return {};
}
