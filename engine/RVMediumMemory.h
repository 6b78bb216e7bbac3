#pragma once
// The dictionary engine of one language direction ("DE": German-English,
// "EN": English-German). Init loads a dictionary file set (bytes described in
// engine/FileSetFormat.h) into memory: the index, the search words, the
// category texts, the selection and the base forms. Entry texts stay in the
// .TRN file and are read one record at a time by ReadWord.
//
// Set-up document:
//   <xml><language id="DE" file="F" path="P" nostaticdicts="1"
//                  reverseuserdic="0">text</language></xml>
// `file` is the base name of the set, read from the program folder; `path`
// (optional) is the folder of the .TRN file. The set's keys come from the key
// file beside it (engine/DictionaryKeys.h).
//
// Every offset and length taken from the files is checked against what was
// read: a damaged set makes Init return false, never read outside a buffer.
//
// Threads: set-up runs before any request. Afterwards the host serialises
// requests; ReadWord takes the engine mutex around the .TRN file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/CodeTable.h"
#include "engine/DictionaryBase.h"
#include "engine/DictionaryKeys.h"
#include "foundation/Blowfish.h"
#include "foundation/LogFile.h"

// One selected headword of the index. The texts point into the engine's
// search-word and category buffers.
struct CIndexRecord {
  const char* searchWord = nullptr;
  const char* category = nullptr;
  std::int32_t offset = 0;       // .TRN offset, counted from the end of the header
  std::uint32_t letterMask = 0;  // ComputeLikePattern of the search word
  std::uint16_t length = 0;      // bytes of the entry text
};

// One base form; the texts point into the engine's base-form buffer.
struct CBaseFormRecord {
  const char* word = nullptr;
  const char* baseWord = nullptr;
  const char* descriptionGerman = nullptr;
  const char* descriptionEnglish = nullptr;
};

class CRVMediumMemory : public CDictionaryBase {
 public:
  // Error codes of a damaged or unreadable .DIC (and of any other damaged
  // index data), and of a .DIC whose check value does not match.
  static constexpr std::uint32_t kErrorIndexFile = 0x201;
  static constexpr std::uint32_t kErrorIndexCorrupt = 0x206;
  // How long ReadWord waits for the engine mutex.
  static constexpr int kLockTimeoutMs = 5000;

  // Reads the trace settings (UseErrorLog, ErrorLogFile) of the current user.
  CRVMediumMemory();
  ~CRVMediumMemory() override;

  // Loads the file set named by the set-up document. True when every part
  // loaded; false leaves whatever was loaded before the failure (discard the
  // engine then). Reasons for damaged index data are in the error list.
  bool Init(const std::string& setupDocument) override;

  std::string GetDicName() const override { return m_dicName; }
  // "DICNAME" gives the dictionary name; any other key the empty text.
  std::string GetDicInfo(const std::string& key) const override;

  // The readers, in the order Init runs them; each takes the set's path
  // without extension and appends its own.
  bool ReadIndices(const std::string& path);
  bool ReadSWORD(const std::string& path);
  bool ReadCAT(const std::string& path);
  bool RecalcIndices(const std::string& path);
  bool ReadBaseForms(const std::string& path);
  // Recognises the .TRN header (2006: none, 2009, 2012).
  void BuildTransOffset();

  // The stored text (base64 of the entry's bytes) of the selected record at
  // `position`; empty when the position is out of range or the record cannot
  // be read.
  std::string ReadWord(int position);

  // The archive password and the content key of the loaded set (from its key
  // file; empty before Init found it). Never write them to a log.
  std::string BuildArchivePassword() const { return m_keys.ArchivePassword(); }
  std::string GetContentKey() const { return m_keys.ContentKey(); }
  // The Blowfish cipher keyed once with the content key.
  const CBlowfish& GetContentCipher() const { return m_contentCipher; }

  // The folder the set, the key file and the rule files are read from; the
  // folder of the running program unless set (tests and tools set it before
  // Init). Kept with its trailing separator.
  void SetProgramFolder(const std::filesystem::path& folder);
  const std::string& GetProgramFolder() const { return m_programFolder; }

  // What set-up found (read-only views for the searches and the tests).
  const std::string& GetLanguageId() const { return m_languageId; }
  const std::string& GetPlainText() const { return m_plainText; }
  int GetIndexCount() const { return m_indexCount; }
  const CIndexRecord& GetIndexRecord(int position) const { return m_index[static_cast<std::size_t>(position)]; }
  // The first-two-letters table: a position at or before the first selected
  // record whose search word begins with `first` followed by a letter not
  // smaller than `second` (both 'A'..'Z').
  std::int32_t GetFirstTwoLetters(char first, char second) const;
  const CBaseFormRecord* FindBaseForm(std::string_view sortWord) const;
  std::size_t GetBaseFormCount() const { return m_baseForms.size(); }
  int GetTransHeaderSize() const { return m_transHeaderSize; }
  int GetTransYear() const { return m_transYear; }
  const std::string& GetTransPath() const { return m_transPath; }
  bool GetReverseUserDic() const { return m_reverse != 0; }
  bool GetStaticTables() const { return m_staticTables != 0; }
  const CCodeTable& GetEntryCodeTable() const { return m_languageId == "DE" ? m_codeTableA : m_codeTableB; }
  bool IsTraceOn() const { return m_trace != 0; }

  // --- Multi-word search (engine/SearchMW.cpp) ---------------------------
  // Note ids: the note on the whole phrase, then one more per further note.
  // Readers take only ids up to kLastNoteId for notes, so no more are made.
  static constexpr std::int32_t kFirstNoteId = 9990000;
  static constexpr std::int32_t kLastNoteId = 9990099;
  // What one request may cost: a longer phrase is cut to kMaxPhraseLength
  // bytes, words after the first kMaxPhraseTokens are not looked up, and the
  // search stops after kMaxPhraseLookups lookups of texts.
  static constexpr std::size_t kMaxPhraseLength = 1024;
  static constexpr int kMaxPhraseTokens = 20;
  static constexpr int kMaxPhraseLookups = 400;

  // Answers a "searchmw" command document: looks up the phrase, each of its
  // words and their shorter forms, with notes on what was found, and writes
  // the page the command asks for into `reply`. `mergeUserEntries` not 0
  // lets the user dictionary add its entries. A document that is not such a
  // command leaves `reply` as it was. Always true.
  bool SearchMW(const std::string& request, std::string& reply, int mergeUserEntries) override;
  // Appends the dictionary entries whose search word is the sort key of
  // `text` to the three lists (sort key, result line, position as id text)
  // and returns how many. `firstHeadword` (may be null), when empty, receives
  // the headword of the first entry found.
  int SearchWords(const std::string& text, std::vector<std::string>& keys, std::vector<std::string>& lines,
                  std::vector<std::string>& ids, std::string* firstHeadword);
  // The same for the user entries of the store serving `userDocument`;
  // `firstWord` receives the word of the first one. No store, no store for
  // the user or no lock within 5000 ms: nothing appended.
  int SearchUserWords(const std::string& text, std::vector<std::string>& keys, std::vector<std::string>& lines,
                      std::vector<std::string>& ids, std::string* firstWord, const std::string& userDocument);
  // Appends the search word and the result line of the entry at `position`;
  // false (nothing appended) when its text cannot be read.
  bool AppendResultById(int position, std::vector<std::string>& keys, std::vector<std::string>& lines);
  // The dictionary result line of `id` with the stored text encoding
  // `headword` and `translation`; empty when they cannot be stored (a
  // headword part longer than 248 bytes, a byte the code table keeps for
  // itself, no key).
  std::string FormatResult(std::int32_t id, const std::string& headword, const std::string& searchWord,
                           const std::string& relation, const std::string& translation);
  // The user result line: id and sort key (followed by ".") as they are
  // (XML-escaped), the status as an unsigned 16-bit number, the relation,
  // word and word2 hex-encoded.
  std::string FormatUserResult(const std::string& id, std::int32_t status, const std::string& sortKey,
                               const std::string& relation, const std::string& word, const std::string& word2);
  // Stand-in until the exact search lands (engine/SearchWordStandIn.cpp,
  // drop both at that merge): the position of the first entry whose search
  // word begins with the sort key of `word`, -1 when there is none.
  int SearchWord(const std::string& word);
  // --- end of the multi-word search ---------------------------------------

 protected:
  // Writes one trace line when tracing is on.
  void Trace(std::string_view text);

 private:
  // Reads entry 0 of the archive `file` into `out` (followed by one NUL that
  // is not counted). False, with the trace "Got exception", on any failure.
  bool ReadArchive(const std::string& file, std::string& out);
  // Resolves and checks the raw .IDS records against the buffers and the
  // selection bit map; adds kErrorIndexFile when something does not fit.
  bool SelectRecords(const unsigned char* bitmap, std::size_t bitmapBytes);
  std::string SetFilePath(const std::string& file) const;

  std::string m_languageId;
  std::string m_plainText;
  std::string m_dicName;
  std::vector<CIndexRecord> m_index;      // selected records + closing record
  std::vector<std::int32_t> m_rawIndex;   // .IDS as read, 3 numbers a record
  std::string m_searchWords;              // expanded .SWA, NUL-separated
  std::string m_categories;               // .KAT
  std::string m_baseFormBuffer;           // .BSF
  int m_indexCount = 0;
  std::string m_transPath;
  std::int64_t m_transFileLength = 0;
  bool m_lastRecordSelected = false;
  std::timed_mutex m_engineMutex;
  std::array<std::array<std::int32_t, 26>, 26> m_firstTwoLetters{};
  CUserDicStore* m_userDic = nullptr;
  int m_reverse = 0;
  int m_userDicEnabled = 0;
  CCodeTable m_codeTableA;
  CCodeTable m_codeTableB;
  int m_staticTables = 1;
  std::unordered_map<std::string_view, CBaseFormRecord> m_baseForms;
  CLogFile m_traceLog;
  std::string m_dicGuid;
  int m_trace = 0;
  int m_transHeaderSize = 0;
  int m_transYear = 2006;
  std::string m_programFolder;
  CDictionaryKeys m_keys;
  CBlowfish m_contentCipher;
};
