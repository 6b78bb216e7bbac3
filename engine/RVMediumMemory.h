#pragma once
// The dictionary engine of one language direction ("DE": German-English,
// "EN": English-German). Init loads a dictionary file set (bytes described in
// engine/FileSetFormat.h) into memory: the index with its search words,
// category texts and selection (engine/EntryIndex.h) and the base forms.
// Entry texts stay in the .TRN file and are read by an entry reader
// (engine/EntryReader.h), one record at a time by ReadWord.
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
// Threads: set-up runs before any request. Afterwards Search, SearchMW,
// GetUserWords, ChangeUserWords and ReadWord may run on several threads at
// once; ApplyChanges and set-up run alone (engine/DictionaryBase.h).
//
// Change detection: by default each search checks the .TRN file, the
// registry switch and the user dictionary on disk. In host-driven mode
// (SetHostDrivenRefresh) a search looks at none of them: a watcher on their
// folders tells PollChanges that something changed, and ApplyChanges reads
// it again.
#include <array>
#include <cstdint>
#include <filesystem>
#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BaseForms.h"
#include "engine/ChangeWatcher.h"
#include "engine/CodeTable.h"
#include "engine/CompTexts.h"
#include "engine/DictionaryBase.h"
#include "engine/DictionaryKeys.h"
#include "engine/EngineTraceLog.h"
#include "engine/EntryIndex.h"
#include "engine/EntryReader.h"
#include "engine/EntryTextFile.h"
#include "engine/SearchResult.h"
#include "engine/SetCodeTables.h"
#include "engine/TransFile.h"
#include "engine/UserDicFormat.h"
#include "engine/UserDicLink.h"
#include "foundation/Blowfish.h"

class CXmlDoc;

class CRVMediumMemory : public CDictionaryBase {
 public:
  // Error codes of a damaged or unreadable .DIC (and of any other damaged
  // index data), and of a .DIC whose check value does not match.
  static constexpr std::uint32_t kErrorIndexFile = 0x201;
  static constexpr std::uint32_t kErrorIndexCorrupt = 0x206;

  // Reads the trace settings (UseErrorLog, ErrorLogFile) of the current user.
  CRVMediumMemory();
  ~CRVMediumMemory() override;

  // Loads the file set named by the set-up document. True when every part
  // loaded; false leaves whatever was loaded before the failure (discard the
  // engine then). Reasons for damaged index data are in the error list.
  bool Init(const std::string& setupDocument) override;

  // Host-driven change detection (see engine/DictionaryBase.h). Turning it
  // on opens the .TRN, reads the switch, puts the attached user dictionary
  // into the same mode and starts watching the .TRN, the user dictionary
  // file and the registry hive files; turning it off stops that and the
  // searches check for themselves again. Run it alone, like set-up.
  void SetHostDrivenRefresh(bool on) override;
  bool IsHostDrivenRefresh() const { return m_hostDriven.load(std::memory_order_relaxed); }
  // Whether the watcher saw a change since the last ApplyChanges (false
  // when not host-driven). Never blocks on the disk.
  bool PollChanges() override;
  // Reopens the .TRN when it is another file now, reads the switch again and
  // reloads the user dictionary when its file changed. Runs alone.
  void ApplyChanges() override;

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
  const CEntryIndex& GetIndex() const { return m_entryIndex; }
  int GetIndexCount() const { return m_entryIndex.Count(); }
  const CIndexRecord& GetIndexRecord(int position) const { return m_entryIndex.Record(position); }
  // The first-two-letters table: a position at or before the first selected
  // record whose search word begins with `first` followed by a letter not
  // smaller than `second` (both 'A'..'Z').
  std::int32_t GetFirstTwoLetters(char first, char second) const {
    return m_entryIndex.FirstTwoLetters(first, second);
  }
  const CBaseFormRecord* FindBaseForm(std::string_view sortWord) const;
  std::size_t GetBaseFormCount() const { return m_baseForms.Count(); }
  int GetTransHeaderSize() const { return m_entryTexts.HeaderSize(); }
  int GetTransYear() const { return m_entryTexts.Year(); }
  const std::string& GetTransPath() const { return m_entryTexts.Path(); }
  bool GetReverseUserDic() const { return m_userDic.IsReversed(); }
  bool GetStaticTables() const { return m_codeTables.UsesStaticTables(); }
  const CCodeTable& GetEntryCodeTable() const { return m_codeTables.ForLanguage(m_languageId); }
  bool IsTraceOn() const { return m_traceLog.IsOn(); }


  // ---- Searches, result writers and replacement texts --------------------
  // (engine/Search.cpp, engine/ResultWriters.cpp, engine/CompTexts.cpp)

  // The most dictionary entries (and user entries) one search request gets,
  // so that no request holds the engine for long.
  static constexpr std::int64_t kMaxSearchResults = 1000;
  // The like-match counter stops once it passes this.
  static constexpr int kMaxLikeCount = 200;

  // The "search" command: `request` is the command document, `reply` gets the
  // search reply (or the search-failed reply, errorno -5, when an entry text
  // cannot be read). A request that is no search command leaves `reply` as
  // it is. User entries are merged when `mergeUserEntries` is not 0 and the
  // request's useddics asks for them. Always true.
  bool Search(const std::string& request, std::string& reply, int mergeUserEntries) override;
  bool SearchParsed(CXmlDoc& request, const std::string& text, std::string& reply, int mergeUserEntries) override;

  // Walks the index for one page and appends one sort key to `keys` (a view
  // of the index's search word) and one result line to `lines` per entry. `searchKey` may carry a highlight text
  // after its last "|" (as may `typedSearchWord`). `direction` +1 walks up,
  // -1 down; `startId` 0 starts a new search at the key, any other id the
  // entry after (up) or before (down) it; at most `count` entries (capped at
  // kMaxSearchResults). `likeCount` is raised by the like-pattern matches of
  // the whole index (up to kMaxLikeCount + 1); `found` is set when an entry's
  // search word equals the key. With `records`, each entry is also appended
  // decoded. False when an entry text could not be read.
  bool SearchPrivMain(std::vector<std::string_view>& keys, std::vector<std::string>& lines, std::string searchKey,
                      std::string typedSearchWord, const std::string& likePattern,
                      const std::string& typedLikePattern, int direction, std::int64_t startId,
                      std::int64_t count, int& likeCount, int& found, std::vector<CSearchResultRecord>* records);

  // The position of the first entry whose search word begins with the sort
  // key of `word`, -1 when there is none.
  int SearchWord(const std::string& word);

  // The search with its parameters given one by one; the entries (and a
  // base-form note with the id "9999999") are appended to `records`, decoded.
  // `likeCount` gets the like-match count. False when an entry text could not
  // be read.
  bool SearchParams(const std::string& word, const std::string& likePattern, const std::string& direction,
                    std::int64_t startId, const std::string& userStartId, std::int64_t count, int& likeCount,
                    int usedDics, int mergeUserEntries, std::vector<CSearchResultRecord>& records,
                    const std::string& userDocument);

  // Merges the user's entries into one page of search results
  // (engine/UserEntries.cpp). `keys` and `lines` run in step (one sort key
  // per result line): ascending for `direction` +1 (up), descending for -1
  // (down). `searchKey` and `likePattern` are sort keys, `typedSearchWord`
  // and `typedLikePattern` what the user typed (a search key "KEY|HIGHLIGHT"
  // marks the highlight in the words). Up to `count` entries are merged,
  // starting after (up) or before (down) the entry `userStartId` when one is
  // given. A like pattern raises `likeCount` by the store's matches (it never
  // passes 201); `found` is set to 1 when an entry's key equals the search
  // key. With `records`, each merged entry is also appended there (id,
  // status, marked word, sort key, relation, word2). A store that cannot be
  // had or locked adds nothing. The keys it adds are views of the store's
  // keys, valid until the store changes.
  void AddUserEntries(std::vector<std::string_view>& keys, std::vector<std::string>& lines, const std::string& searchKey,
                      const std::string& typedSearchWord, const std::string& likePattern,
                      const std::string& typedLikePattern, int direction, const std::string& userStartId,
                      std::int64_t count, int& likeCount, int& found, std::vector<CSearchResultRecord>* records,
                      const std::string& userDocument);

  // The user document of a request whose current element is its root
  // `xml`: "<xml><user><accountid>A</accountid><userid>U</userid></user></xml>"
  // from the request's `user` child, empty without one. The values are
  // escaped so that the document reads back to exactly them.
  static std::string ReadUserDocument(CXmlDoc& request);

  // The result writers: a search reply as JavaScript array rows (`mode` 3
  // leaves out user entries whose status bit 0 is clear), a user-words reply
  // as JavaScript rows, a search reply as plain XML with deciphered texts.
  // Every text the JavaScript forms quote is made inert (see
  // ConvertMarkersForOutput); the XML form escapes every text.
  std::string SearchResultToJs(const std::string& reply, int mode) override;
  std::string UserWordsToJs(const std::string& reply) override;
  std::string SearchResultToXml(const std::string& reply) override;
  // Rewrites the display markers of an entry text for the JavaScript forms
  // and neutralises the characters that could end or escape a quoted text.
  static void ConvertMarkersForOutput(std::string& text);

  // Replacement texts: reads the pairs of section "CharReplacers" of the
  // replacement-text file (a missing file gives none); always true.
  bool ReadCompFile(const std::string& path);
  // Replaces every occurrence of each from-text, pair after pair.
  void ApplyCharReplacers(std::string& text) const;
  // Rewrites the search word, relation, headword and translation of every
  // result line with the pairs; lines that do not parse stay. Always true.
  bool ReplaceCompTexts(std::vector<std::string>& lines);
  // The same for decoded records: headword, category text and translation.
  bool ApplyCharReplacersToUserEntries(std::vector<CSearchResultRecord>& records) const;
  // Whether the user (or, when the user has no value, the machine) setting
  // "ReplaceCompTexts" is switched on; read from the registry at each call
  // (the searches ask through a cache that notices every change).
  static bool IsReplaceCompTextsOn();
  const std::vector<std::string>& GetCompFromTexts() const { return m_replacers.FromTexts(); }
  const std::vector<std::string>& GetCompToTexts() const { return m_replacers.ToTexts(); }

 private:
  // A reader of the entry texts for one search or lookup, through the
  // .TRN as TransHandle gives it at the reader's first read.
  CEntryReader OpenEntryReader();
  // The .TRN as a search reads it: the held file when host-driven, else the
  // file at the path compared with the held one first.
  CTransFile::HandlePtr TransHandle();
  // Whether replacement texts are on for this request: the value read at the
  // last ApplyChanges when host-driven, else the registry (through the
  // switch's cache).
  bool ReplaceCompTextsOn();
  // (Re)starts the watcher on the files the searches depend on and reads
  // them as ApplyChanges does.
  void StartWatching();
  // The phases of SearchPrivMain and SearchParsed (engine/Search.cpp).
  struct CWalk;           // one walk over the index: keys, quick tests, coder, reader
  struct CSearchCommand;  // the fields of a search command
  // The tracer the coders and readers report to (none when tracing is off).
  EntryTrace EngineTrace();
  void TraceWalkRequest(const std::string& searchKey, const std::string& typedSearchWord,
                        const std::string& likePattern, const std::string& typedLikePattern, int direction,
                        std::int64_t startId, std::int64_t count);
  // The first position a walk looks at: after or before `startId` when it
  // is not 0, else the key's place in the index.
  std::int64_t WalkStart(const CWalk& walk, std::int64_t startId) const;
  // Walks from `p` and appends the sort key and the result line of up to
  // `n` entries that match; false when an entry text could not be read.
  bool WalkPage(CWalk& walk, std::int64_t p, std::int64_t n, std::vector<std::string_view>& keys,
                std::vector<std::string>& lines, int& found);
  // Reads the entry at `p` (`ahead`: how many the walk may still take) and
  // appends its result line, marked and decoded as the walk asks.
  bool AppendWalkEntry(CWalk& walk, std::int64_t p, std::int64_t ahead, std::vector<std::string>& lines);
  // `likeCount` raised by the like-pattern matches of the whole index
  // (stops once it passes kMaxLikeCount).
  int CountLikeMatches(const CWalk& walk, int likeCount) const;
  // Reads a search command document; false when it is none.
  bool ReadSearchCommand(CXmlDoc& doc, CSearchCommand& command) const;
  // The result lines of the dictionary and the user entries, with the
  // replacement texts applied; false when an entry text could not be read.
  bool CollectSearchLines(const CSearchCommand& command, int mergeUserEntries, std::vector<std::string>& lines,
                          int& likeCount, int& found);
  std::string WriteSearchReply(const CSearchCommand& command, int found, int likeCount,
                               const std::vector<std::string>& lines);
  // The base form to name when a search found no entry equal to its key:
  // the key's base form when the base word itself is in the index.
  const CBaseFormRecord* BaseFormNoteFor(const std::string& searchKey);
  // Decodes a dictionary result line's stored text with the table of `language`.
  bool DecodeReplyText(const std::string& language, const std::string& stored, std::string& headword,
                       std::string& translation) const;
  const CCodeTable& CodeTableFor(const std::string& language) const;

  CCharReplacers m_replacers;           // replacement pairs, in file order
  CReplaceCompSwitch m_replaceSwitch;   // the switch, read again when it changed
  std::atomic<bool> m_hostDriven{false};
  std::atomic<bool> m_replaceOn{false};  // the switch as ApplyChanges read it
  CChangeWatcher m_watcher;             // host-driven: the .TRN, user dictionary, hives
  // ---- end of searches ----------------------------------------------------

 public:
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
  bool SearchMWParsed(CXmlDoc& request, const std::string& text, std::string& reply,
                      int mergeUserEntries) override;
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

 private:
  // AppendResultById reading through `reader`, so that the entries of one
  // lookup, which stand together in the file, cost one read.
  bool AppendResultById(int position, std::vector<std::string>& keys, std::vector<std::string>& lines,
                        CEntryReader& reader);
  // --- end of the multi-word search ---------------------------------------

 protected:
  // Writes one trace line when tracing is on.
  void Trace(std::string_view text);

 private:
  // Reads entry 0 of the archive `file` into `out` (followed by one NUL that
  // is not counted). False, with the trace "Got exception", on any failure.
  // Takes the result of a read started by PrefetchArchives when there is one.
  bool ReadArchive(const std::string& file, std::string& out);
  // Starts reading the set's archives at once, each on a thread of its own:
  // deciphering and inflating them is most of the set-up time.
  void PrefetchArchives(const std::string& path);
  // Selects the index's records by the bit map (CEntryIndex::Select) with
  // the .TRN's length and header; traces the reason when something does
  // not fit.
  bool SelectRecords(const unsigned char* bitmap, std::size_t bitmapBytes);
  std::string SetFilePath(const std::string& file) const;

  std::string m_languageId;
  std::string m_plainText;
  std::string m_dicName;
  CEntryIndex m_entryIndex;
  CEntryTextFile m_entryTexts;            // .TRN
  CBaseForms m_baseForms;                 // .BSF
  CSetCodeTables m_codeTables;
  CEngineTraceLog m_traceLog;
  std::string m_programFolder;
  CDictionaryKeys m_keys;
  CBlowfish m_contentCipher;
  std::map<std::string, std::future<std::string>> m_prefetched;  // during Init only

  // ---- The user dictionary: user entries in results and the user-word
  // commands (engine/UserEntries.cpp). Every operation takes the store that
  // serves the request's user from the attached store, locks it (at most
  // GetUserDicLockTimeout ms), sets it to this engine's direction, works and
  // unlocks it; the engine keeps no user data of its own.
 public:
  // One user entry as GetUserWordsArray copies it (texts on this engine's side).
  struct CUserWordRecord {
    std::string id;
    int status = 0;  // the stored 16-bit status read as unsigned (-1 gives 65535)
    std::string word;
    std::string category;
    std::string word2;
    std::string category2;
  };

  // Attaches the store (not owned; it must outlive the engine; null detaches).
  void SetUserDic(CUserDicStore* store) override;
  CUserDicStore* GetUserDic() const { return m_userDic.Store(); }

  // The save-held flag: while it is set, changeuserwords leaves saving to
  // later. Setting it to 0 after it was set saves the user's store once.
  void SetUserDicEnabled(int enabled) override { SetUserDicEnabled(enabled, std::string()); }
  void SetUserDicEnabled(int enabled, const std::string& userDocument);

  // Appends every entry of the user's store, in this engine's order, to
  // `records`. False (nothing appended) when the store cannot be had or locked.
  bool GetUserWordsArray(std::vector<CUserWordRecord>& records, const std::string& userDocument);

  // The getuserwords command: `request` is "<xml>[<user>..</user>]<command
  // type="getuserwords">..</command></xml>"; `reply` becomes the user-words
  // reply ("<xml><userwords>..</userwords></xml>", texts hex-coded). A request
  // without <xml> or of another type leaves `reply` as it is. Always true.
  bool GetUserWords(const std::string& request, std::string& reply) override;

  // The changeuserwords command: <userword type="insert|update|delete"> items
  // (children id, status, word, cat, word2, cat2; the four texts hex-coded)
  // are applied in order and the store is saved. `reply` becomes the
  // userchanges reply; true on success. False with the failure reply
  // (errorno -4) and nothing changed when the command carries more items
  // than the bounds allow or would make the store pass its bounds of entries
  // or file bytes (SetUserDicBounds); with the failure reply
  // when an item fails (the ones before it are kept and saved),
  // when the save fails (the changes stay in memory), or when the command has
  // items but the store cannot be had or locked (nothing changes). Update and
  // delete ids must be 1..19 printable characters without < > & " ' \ |, an
  // update id longer than 10 so readers tell its lines from the dictionary's.
  // An item with a text that holds a line break or a zero byte is refused.
  // A store whose file could not be read answers with the failure reply
  // saying so.
  bool ChangeUserWords(const std::string& request, std::string& reply) override;

  // The user-words reply of the user's store; the empty list when the store
  // cannot be had or locked. A store whose file could not be read (it
  // refuses changes) lists what it understood of it, followed by an error
  // element (<system type="error" ... errorno="-4">) saying so.
  std::string GetUserWordsAsXML(const std::string& userDocument);

  // The 12 digits "%y%m%d%H%M%S" that new ids start with; local time unless
  // tests put in a fixed clock.
  void SetIdTimeSource(std::function<std::string()> source) { m_userDic.SetIdTimeSource(std::move(source)); }
  // How long each operation waits for the user's store (5000 ms; tests
  // shorten it).
  void SetUserDicLockTimeout(std::uint32_t milliseconds) { m_userDic.SetLockTimeout(milliseconds); }
  std::uint32_t GetUserDicLockTimeout() const { return m_userDic.LockTimeout(); }
  // The bounds changeuserwords keeps (userdic_format::Bounds; tests make
  // them small).
  void SetUserDicBounds(const userdic_format::Bounds& bounds) { m_userDic.SetBounds(bounds); }

 private:
  // Parses a user-words `request` into `doc` and finds its "command" child:
  // true with the request's user document (ReadUserDocument) and the
  // command's type set, the command being the current child; false when the
  // request has no root "xml" or no command.
  bool FindUserCommand(CXmlDoc& doc, const std::string& request, std::string& userDocument, std::string& type);
  // The store, the side it is read from and the rules of using it.
  CUserDicLink m_userDic;
  // ---- end of the user dictionary
};
