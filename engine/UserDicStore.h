#pragma once
// One user dictionary: word pairs (word A with its category, word B with its
// category) kept in memory sorted both ways and stored in one file (format in
// UserDicFormat.h). Side A is the source language of the pair, side B the
// target; the reversed flag only chooses which side the getters present as
// "word", so the German and the English engine can share one store.
//
// Thread safety: two re-entrant, process-local mutexes. The change lock
// (BeginChanges/EndChanges) is held by whoever changes the store or decides
// a change (one at a time) and, on its outermost level, takes the store
// file's inter-process lock ("<file>.lock"), so two processes never change
// and write one file at the same time; when the file was rewritten by
// another process since this store last read or wrote it, it is read again
// first (unless this store has changes it could not save). The entry lock is
// held by readers (LockForReading) and by a change only while it puts its
// result in place: a large change is prepared, and the store saved, while
// the readers go on. Lock takes both (change lock first).
//
// Host-driven mode (SetHostDrivenRefresh): a host that watches the file
// itself calls Refresh when it changed; LockForReading then takes only the
// entry lock (no file lock, no look at the file), while the changes still
// take the file lock and read a changed file first.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/StoreFileLock.h"
#include "engine/UserDicBase.h"
#include "engine/UserIdCounter.h"

class CSortKeyBuilder;

class CUserDicStore : public CUserDicBase {
 public:
  // Writes `bytes` to `file` so that the old file stays whole when the write
  // fails; returns an empty text on success, else the reason. The default is
  // platform::WriteFileAtomically (mode 0600); tests put in failing writers.
  using FileWriter = std::function<std::string(const std::filesystem::path& file, std::string_view bytes)>;

  CUserDicStore();
  ~CUserDicStore() override;
  CUserDicStore(const CUserDicStore&) = delete;
  CUserDicStore& operator=(const CUserDicStore&) = delete;

  // Reads the set-up document "<xml><userdic fullpath="FULL">PAIR</userdic></xml>"
  // (or file="NAME" for a file in the program's folder), creates the file's
  // folders, takes the languages from PAIR ("GER_ENG": 3 + 3 characters; any
  // other text longer than 3, e.g. "DEEN": 2 + the rest) and loads the file.
  // Returns Load's result; false when the document has no <xml><userdic>.
  bool Init(const std::string& setupDocument) override;

  // Reads the store file, replacing the entries in memory. A missing file
  // leaves the entries as they are and gives true. A file that exists but
  // cannot be read is renamed aside ("<file>.damaged-<time>") and gives false;
  // saving stays refused when even that fails, so the file is never replaced.
  // A file read only in part (a damaged or truncated entry, bytes after the
  // last earlier-form record, a header of an unknown version) keeps what was
  // read, gives true, and a copy of its bytes is written at once to
  // "<file>.damaged-<time>"; when that copy fails, saving stays refused.
  // A file larger than userdic_format::kMaxFileBytes is left in place and
  // gives false; saving stays refused, so its words are never replaced.
  // Before reading, the temporary files of saves that were cut short (a
  // killed process) are removed from the file's folder: only regular files
  // named as this store's saves name them (IsCutSaveName), never through a
  // link, and only while no other process holds the file lock.
  // LastProblem() tells what happened.
  bool Load() override;

  // True when `name` is a temporary file name a save of the store file
  // `storeName` (or of one of its damaged copies) uses.
  static bool IsCutSaveName(const std::string& storeName, std::string_view name);
  // Removes the temporary files of cut saves of the store file `file` as
  // Load does, without loading it (hosts that own many stores clean them all
  // at their start). `lockHeld`: the caller holds the file's lock already.
  static void RemoveCutSavesOf(const std::filesystem::path& file, bool lockHeld = false);

  // Writes the whole store (side-A order) to a temporary file, flushes it and
  // renames it over the store file, under the file lock. Returns false (and
  // keeps the entries in memory and the old file as it was) on any failure,
  // a lock time-out included; LastProblem() gives the reason.
  bool Save() override;

  // Inserts a pair. Not reversed, word/category go to side A and
  // word2/category2 to side B; reversed, the other way round. Line breaks in
  // the texts become blanks and zero bytes are dropped (the id loses both);
  // the id is cut to 19
  // and each text to 299 bytes, as the file keeps them. A pair whose four
  // texts equal an existing entry's is not added again. Always true.
  bool AddEntry(const std::string& id, int16_t status, const std::string& word,
                const std::string& category, const std::string& word2,
                const std::string& category2) override;

  // Removes the entry with this id (the later one when the id occurs twice)
  // from both sorted arrays. False when no entry has the id.
  bool DeleteEntry(const std::string& id) override;

  void SetReversed(bool reversed) override { m_reversed = reversed; }
  bool IsReversed() const { return m_reversed; }
  int GetCount() override { return static_cast<int>(m_bySideA.size()); }

  // Getters of entry `index` of the selected array. GetWord/GetCat/GetSortKey/
  // GetLikeMask give the selected side, the "2" forms the other side.
  const std::string& GetId(int index) override;
  const std::string& GetWord(int index) override;
  const std::string& GetCat(int index) override;
  const std::string& GetSortKey(int index) override;
  uint32_t GetLikeMask(int index) override;
  const std::string& GetWord2(int index) override;
  const std::string& GetCat2(int index) override;
  const std::string& GetSortKey2(int index) override;
  uint32_t GetLikeMask2(int index) override;
  void SetStatus(int index, int16_t status) override;
  int16_t GetStatus(int index) override;

  // Waits at most `timeoutMs` for the store (and, on the outermost level, for
  // the file lock). False on a time-out: the caller must then not touch the
  // store and reports the failure. Re-entrant for the owning thread; every
  // true result needs one Unlock.
  bool Lock(uint32_t timeoutMs) override;
  void Unlock() override;
  // Lock, or in host-driven mode the entry lock alone.
  bool LockForReading(uint32_t timeoutMs) override;
  void UnlockAfterReading() override;
  // The change lock alone (with the file lock, and a changed file read
  // first); false on a time-out. Every true result needs one EndChanges.
  bool BeginChanges(uint32_t timeoutMs) override;
  void EndChanges() override;

  // Makes the changes with the same result as MakeNewId, AddEntry and
  // DeleteEntry one after the other. A batch of many changes is worked out
  // beside the entries and put in place at once, so that readers wait only
  // for that moment, not for the whole batch; that needs a store in key
  // order on both sides with no id twice (as this store keeps it; files of
  // other writers may differ, and are changed one change after the other).
  void ApplyChanges(const std::vector<CUserWordChange>& changes, bool reversed, const std::string& timeText) override;

  // Host-driven mode on or off (see above).
  void SetHostDrivenRefresh(bool on) { m_hostDriven = on; }
  bool IsHostDrivenRefresh() const { return m_hostDriven.load(std::memory_order_relaxed); }
  // Reads the file again when another process rewrote it; false when the
  // store could not be locked within `timeoutMs`. While a change is being
  // made it does nothing: that change read the file first, and holds the
  // file lock no other writer passes.
  bool Refresh(uint32_t timeoutMs);

  // This store serves every user.
  CUserDicBase* GetUserStore(const std::string& userDocument) override;

  // Appends the entry of one 1222-byte earlier-form record (fields bounded by
  // their sizes) to side A and sorts it into side B. False only when
  // `record` is shorter than a record.
  bool AddEntryFromRecord(std::string_view record, bool rebuildMaps) override;

  // Insertion position by sort key: the first position whose key is greater
  // (bytewise, unsigned), or the count. FindPos on side A, FindPos2 on side B.
  int FindPos(const std::string& sortKey) override;
  int FindPos2(const std::string& sortKey) override;

  // Copies the bytes up to the next line feed into `text` and moves the cursor
  // past it. False (cursor unchanged) when no line feed follows within 1020
  // bytes or before the cursor's end.
  bool ReadLine(CUserDicReadCursor& cursor, std::string& text) override;
  // Reads a 16-bit little-endian value and moves the cursor by 2. False when
  // fewer than 2 bytes are left.
  bool ReadShort(CUserDicReadCursor& cursor, int16_t& value) override;

  // Rebuilds the id index from the side-A array. Every change keeps the index
  // up to date by itself, and an entry's positions are found by binary search
  // on its keys, so no change has to renumber every id.
  void RebuildIdMaps() override;

  std::string MakeNewId(const std::string& timeText) override;

  uint64_t GetFileBytes() override;
  uint64_t GetEntryFileBytes(const std::string& id) override;
  // The file bytes AddEntry would add for these texts (an id of `idBytes`
  // bytes), cut and cleaned as AddEntry keeps them.
  static uint64_t NewEntryFileBytes(size_t idBytes, const std::string& word, const std::string& category,
                                    const std::string& word2, const std::string& category2);

  // False while saving is refused (see Load): changes could never be stored.
  bool AcceptsChanges() override { return !m_saveRefused; }

  // What went wrong in the last Load, Save or Lock (empty when nothing did).
  const std::string& LastProblem() const { return m_lastProblem; }
  const std::filesystem::path& FilePath() const { return m_filePath; }
  const std::string& SourceLanguage() const { return m_sourceLanguage; }
  const std::string& TargetLanguage() const { return m_targetLanguage; }
  // Sets the file without Init (tools, tests); languages as Init takes them.
  void SetFile(const std::filesystem::path& file, const std::string& sourceLanguage,
               const std::string& targetLanguage);
  // Replaces the file writer (fault injection in tests).
  void SetFileWriter(FileWriter writer) { m_writeFile = std::move(writer); }

 private:
  struct Side {
    std::string sortKey;
    uint32_t likeMask = 0;
    std::string word;
    std::string category;
  };
  struct Entry {
    std::string id;
    int16_t status = 0;
    Side side[2];  // [0] side A (source language), [1] side B (target language)
    bool doomed = false;  // removed by the batch being put in place (readers never look)
    bool fresh = false;   // made by the batch being worked out
  };
  struct Batch;
  // Identity of the file as last read or written, to notice other writers.
  struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
  };

  Entry& Selected(int index);
  int SelectedSide() const { return m_reversed ? 1 : 0; }
  void FillSide(Side& side, const CSortKeyBuilder& keys, const std::string& language, std::string word,
                std::string category);
  void InsertIntoSideB(Entry* entry);
  void Clear();
  int PositionInSideA(const Entry* entry);
  int PositionInSideB(const Entry* entry);
  Entry* FindById(const std::string& id);
  std::optional<FileStamp> StampOfFile() const;
  bool ParseCurrentForm(std::string_view bytes);
  bool ParseEarlierForm(std::string_view bytes);
  void KeepDamagedCopy(std::string_view bytes);
  void RemoveCutSaves();
  std::filesystem::path AsidePath() const;
  std::string Serialize() const;
  static uint64_t EntryBytes(const Entry& entry);
  // Whether both sides are in key order and no id occurs twice (what the
  // batched ApplyChanges builds on).
  bool IsOrderly() const;
  void ApplyOneByOne(const std::vector<CUserWordChange>& changes, bool reversed, const std::string& timeText);
  // The batched ApplyChanges (engine/UserDicBatch.cpp).
  void ApplyAsBatch(const std::vector<CUserWordChange>& changes, bool reversed, const std::string& timeText);
  // The id as the file keeps it (no line break or zero byte, cut to its size).
  static std::string FileSafeId(std::string_view id);
  // The next new id for `timeText` that `taken` does not know (the counter
  // of MakeNewId goes on).
  std::string NextId(const std::string& timeText, const std::function<bool(const std::string&)>& taken);

  // Side-A array owns the entries; side B references the same entries.
  std::vector<std::unique_ptr<Entry>> m_bySideA;
  std::vector<Entry*> m_bySideB;
  // Every entry by its id (an id may occur more than once in old files).
  std::unordered_multimap<std::string, Entry*> m_byId;
  // The entry lock: the arrays and the direction, for readers.
  std::recursive_timed_mutex m_mutex;
  // The change lock: everything else, and the arrays for changes.
  std::recursive_timed_mutex m_changeMutex;
  int m_changeDepth = 0;        // how often the owner holds m_changeMutex through BeginChanges
  std::atomic<bool> m_hostDriven{false};
  // The lock on the file, held by the outermost BeginChanges.
  CStoreFileLock m_fileLock;
  std::filesystem::path m_filePath;
  bool m_reversed = false;
  std::string m_sourceLanguage;
  std::string m_targetLanguage;

  FileWriter m_writeFile;
  std::optional<FileStamp> m_fileStamp;  // none: no file seen yet
  bool m_unsaved = false;        // changes not yet in the file
  bool m_saveRefused = false;    // an unreadable file could not be set aside
  std::string m_lastProblem;
  CUserIdCounter m_idCounter;
};
