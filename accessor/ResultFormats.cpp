// The result forms of CCOMConnection for macros and web pages: the macro
// document, the JavaScript forms of search and user-words replies, the
// marker conversion and the change records of web callers.
//
// Every text taken from a reply is escaped for where it goes: XML-escaped in
// the macro document, made inert for a quoted JavaScript text (and the HTML
// it ends up in) in the web forms, with the engine writers' own helpers.
#include <cstdint>
#include <string_view>

#include "accessor/COMConnection.h"
#include "accessor/LocalBackend.h"
#include "engine/CompTexts.h"
#include "engine/DictionaryKeys.h"
#include "engine/EntryCoder.h"
#include "engine/ResultWriters.h"
#include "foundation/Blowfish.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr std::size_t kMaxWord = 1023;         // the decoding buffers' sizes less the NUL
constexpr std::size_t kMaxTranslation = 5999;

}  // namespace

struct CCOMConnection::DecodedResult {
  std::string id;
  std::string searchWord;
  std::string relation;
  std::string translation;  // as read, then decoded
  std::string word;
};

std::string CCOMConnection::GetResultKey(std::string* unreadable) const {
  std::string key = CLocalBackend::SharedContentKey();
  if (!key.empty()) return key;
  // Network editions: the key file of the dictionaries is installed beside
  // the accessor; on the server's own machine, where the one there is the
  // server's, the client installed beside holds a copy for every user.
  CDictionaryKeys keys;
  std::filesystem::path file;
  if (keys.LoadFirst({platform::PathForReading(m_programFolder + CDictionaryKeys::kKeyFileName),
                      platform::PathForReading(m_programFolder + "../Client/" + CDictionaryKeys::kKeyFileName)
                          .lexically_normal()},
                     &file)) {
    return keys.ContentKey();
  }
  if (unreadable != nullptr) *unreadable = platform::NativeTo1252(file);
  return std::string();
}

bool CCOMConnection::NoKeyForReply(std::string& error) const {
  CXmlDoc doc;
  doc.SetDoc(m_searchReply);
  if (!doc.FindElem("xml")) return false;
  bool dictionaryEntries = false;
  while (!dictionaryEntries && doc.FindChildElem("result")) {
    if (!doc.IntoElem()) break;
    const std::string id = ReplyChild(doc, "id");
    dictionaryEntries = !id.empty() && id.size() <= 10;
    doc.OutOfElem();
  }
  std::string file;
  if (!dictionaryEntries || !GetResultKey(&file).empty()) return false;
  error = FormatErrorXml(
      kErrorNoContentKey,
      "Die W\xF6rterb\xFC" "cher k\xF6nnen nicht entschl\xFCsselt werden: Die Schl\xFCsseldatei " + file +
          " fehlt oder ist nicht lesbar. Bitten Sie Ihren Administrator, den Client neu zu installieren; die "
          "Installation legt die Datei f\xFCr alle Benutzer lesbar ab.|The dictionaries cannot be decoded: the key "
          "file " + file + " is missing or cannot be read. Please ask your administrator to install the client "
          "again; the installation puts the file there, readable by all users.|Les dictionnaires ne peuvent pas "
          "\xEAtre d\xE9" "chiffr\xE9s : le fichier de cl\xE9 " + file + " est absent ou illisible. Veuillez "
          "demander \xE0 votre administrateur de r\xE9installer le client ; l'installation d\xE9pose le fichier "
          "lisible par tous les utilisateurs.");
  return true;
}

bool CCOMConnection::DecodeResult(const std::string& language, DecodedResult& result) const {
  if (result.id.empty() || result.searchWord.empty() || result.translation.empty()) return false;
  std::string word, translation;
  if (result.id.size() > 10) {
    const std::size_t bar = result.translation.find('|');
    if (bar == std::string::npos) return false;
    word = HexDecode(std::string_view(result.translation).substr(0, bar));
    translation = HexDecode(std::string_view(result.translation).substr(bar + 1));
    result.relation = HexDecode(result.relation);
  } else {
    CBlowfish cipher;
    cipher.SetKey(GetResultKey());
    const CEntryCoder coder(m_codeTables.ForLanguage(language), cipher);
    if (!coder.DecodeStoredText(result.translation, word, translation)) return false;
  }
  if (word.size() > kMaxWord) word.resize(kMaxWord);
  if (translation.size() > kMaxTranslation) translation.resize(kMaxTranslation);
  const std::size_t wordEnd = word.find('\0');
  if (wordEnd != std::string::npos) word.resize(wordEnd);
  const std::size_t transEnd = translation.find('\0');
  if (transEnd != std::string::npos) translation.resize(transEnd);
  if (word.empty() || translation.empty()) return false;
  result.word = std::move(word);
  result.translation = std::move(translation);
  return true;
}

std::string CCOMConnection::GetSearchResult(const std::string& format) {
  if (format.empty() || format == "book") return m_searchReply;
  if (format == "macro") return SearchResultToMacro();
  if (format == "web") return SearchResultToJs();
  return std::string();
}

std::string CCOMConnection::SearchResultToMacro() {
  if (std::string error; NoKeyForReply(error)) return error;
  CXmlDoc doc;
  doc.SetDoc(m_searchReply);
  if (!doc.FindElem("xml")) return std::string();
  std::string s = "<sessionid>" + XmlEscape(m_currentSession) + "</sessionid><searchid>" +
                  XmlEscape(m_currentSearchNumber) + "</searchid>";
  const std::string language = ReplyLanguage(doc);
  doc.ResetChildPos();
  while (doc.FindChildElem("result")) {
    if (!doc.IntoElem()) break;
    DecodedResult r;
    r.id = ReplyChild(doc, "id");
    r.searchWord = ReplyChild(doc, "searchword");
    r.relation = ReplyChild(doc, "relation");
    r.translation = ReplyChild(doc, "translation");
    doc.OutOfElem();
    if (!DecodeResult(language, r)) continue;
    s += XmlResultElement(r.word, r.relation, r.translation);
  }
  s = "<xml>" + s + "</xml>";
  DropXmlDelimiters(s);
  return s;
}

// The web pages of the accessor style no participle marker: "{gpart}g" stays.
void CCOMConnection::ConvertMarkersForWeb(std::string& text) { ConvertMarkersForJs(text, false); }

std::string CCOMConnection::SearchResultToJs() {
  if (m_currentSession.empty()) return SessionInvalidText();
  if (m_currentSearchNumber.empty()) {
    return FormatErrorXml(kErrorSearchSessionInvalid,
                          "Die \xFC" "bergebene Such-Session ist ung\xFCltig!|Searchsession invalid!|Session de recherche "
                          "invalide!");
  }
  if (std::string error; NoKeyForReply(error)) return error;
  CJsSearchForm form;
  // With both dictionaries, only the user entries of status 1 are shown.
  if (m_usedDics == 3) form.skipUserEntry = [](int status) { return status != 1; };
  form.decode = [this](const std::string& language, const std::string& stored, std::string& word,
                       std::string& translation) {
    CBlowfish cipher;
    cipher.SetKey(GetResultKey());
    const CEntryCoder coder(m_codeTables.ForLanguage(language), cipher);
    return coder.DecodeStoredText(stored, word, translation);
  };
  // The web pages of the accessor style no participle marker: "{gpart}g" stays.
  form.withParticiple = false;
  form.maxHeadword = kMaxWord;
  form.maxTranslation = kMaxTranslation;
  std::string j = SearchReplyToJs(m_searchReply, form);
  // Each accepted search number gives one web result.
  m_currentSearchNumber.clear();
  return j;
}

std::string CCOMConnection::UserWordsToJs() { return UserWordsReplyToJs(m_userWordsReply, false); }

std::string CCOMConnection::ActionsToXml(const std::string& changes) {
  std::string rest = changes;
  std::string items;
  for (;;) {
    const std::int64_t type = LeadingNumber(TakeToken(rest, '|'), INT32_MAX, NumberRule::kAtol);
    if (type < 1 || type > 3) break;
    const std::string id = TakeToken(rest, '|');
    const std::string status = TakeToken(rest, '|');
    const std::string word = TakeToken(rest, '|');
    const std::string cat = TakeToken(rest, '|');
    const std::string word2 = TakeToken(rest, '|');
    const std::string cat2 = TakeToken(rest, '|');
    const std::string texts = "</status><word>" + HexEncode(word) + "</word><cat>" + HexEncode(cat) +
                              "</cat><word2>" + HexEncode(word2) + "</word2><cat2>" + HexEncode(cat2) +
                              "</cat2></userword>";
    if (type == 1) {
      items += "<userword type=\"insert\"><status>" + XmlEscape(status) + texts;
    } else if (type == 2) {
      items += "<userword type=\"update\"><id>" + XmlEscape(id) + "</id><status>" + XmlEscape(status) + texts;
    } else {
      items += "<userword type=\"delete\"><id>" + XmlEscape(id) + "</id></userword>";
    }
  }
  return "<language>DE</language>" + items;
}
