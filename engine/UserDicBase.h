#pragma once
// The interface through which the engines use a user dictionary. Every
// operation is virtual so that a derived store can keep a separate store per
// user (GetUserStore picks it). CUserDicStore (UserDicStore.h) is the store
// of one file; see there for the meaning of each operation.
//
// Callers bracket every use with Lock(5000) / Unlock and set the direction
// with SetReversed right after locking. Index arguments are positions in the
// array the direction selects (side A when not reversed, side B when
// reversed); callers pass valid positions only (0 <= index < GetCount()).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One change of a batch (CUserDicBase::ApplyChanges): an insert gets a new
// id (MakeNewId), an update replaces the entry with its id (or adds one with
// it), a delete removes the entry with its id.
struct CUserWordChange {
  enum class Kind { Insert, Update, Delete };
  Kind kind = Kind::Insert;
  std::string id;  // update, delete
  int16_t status = 0;
  std::string word, category, word2, category2;  // insert, update
};

// A bounded read position inside a loaded store file: `pos` moves towards
// `end` and never past it.
struct CUserDicReadCursor {
  const char* pos = nullptr;
  const char* end = nullptr;
};

class CUserDicBase {
 public:
  virtual ~CUserDicBase() = default;

  virtual bool Init(const std::string& setupDocument) = 0;
  virtual bool Load() = 0;
  virtual bool Save() = 0;
  virtual bool AddEntry(const std::string& id, int16_t status, const std::string& word,
                        const std::string& category, const std::string& word2,
                        const std::string& category2) = 0;
  virtual bool DeleteEntry(const std::string& id) = 0;
  virtual void SetReversed(bool reversed) = 0;
  virtual int GetCount() = 0;
  // The texts returned by reference stay valid until the store next changes;
  // read them while holding the lock.
  virtual const std::string& GetId(int index) = 0;
  virtual const std::string& GetWord(int index) = 0;
  virtual const std::string& GetCat(int index) = 0;
  virtual const std::string& GetSortKey(int index) = 0;
  virtual uint32_t GetLikeMask(int index) = 0;
  virtual const std::string& GetWord2(int index) = 0;
  virtual const std::string& GetCat2(int index) = 0;
  virtual const std::string& GetSortKey2(int index) = 0;
  virtual uint32_t GetLikeMask2(int index) = 0;
  virtual bool Lock(uint32_t timeoutMs) = 0;
  virtual void Unlock() = 0;
  // Lock for a caller that only reads the entries (searches, getuserwords);
  // a store may then skip what only changes need. UnlockAfterReading ends it.
  virtual bool LockForReading(uint32_t timeoutMs) { return Lock(timeoutMs); }
  virtual void UnlockAfterReading() { Unlock(); }
  // Lock for a caller that changes the entries (ApplyChanges, Save and the
  // reads that decide a change: GetCount, GetFileBytes, GetEntryFileBytes,
  // MakeNewId); a store may then let readers on while it prepares a change.
  // The direction is not set: ApplyChanges takes it. EndChanges ends it.
  virtual bool BeginChanges(uint32_t timeoutMs) { return Lock(timeoutMs); }
  virtual void EndChanges() { Unlock(); }
  // Makes the changes in their order, as MakeNewId, AddEntry and DeleteEntry
  // one after the other would, with `reversed` as the direction of their
  // texts. Call it between BeginChanges and EndChanges.
  virtual void ApplyChanges(const std::vector<CUserWordChange>& changes, bool reversed, const std::string& timeText) {
    SetReversed(reversed);
    for (const CUserWordChange& change : changes) {
      if (change.kind != CUserWordChange::Kind::Insert) DeleteEntry(change.id);
      if (change.kind == CUserWordChange::Kind::Delete) continue;
      const std::string id = change.kind == CUserWordChange::Kind::Insert ? MakeNewId(timeText) : change.id;
      AddEntry(id, change.status, change.word, change.category, change.word2, change.category2);
    }
  }
  // False while the store must not change: its file holds words that could
  // not be read (too large, unreadable) and must not be overwritten. Call
  // it while holding the lock.
  virtual bool AcceptsChanges() { return true; }
  virtual void SetStatus(int index, int16_t status) = 0;
  virtual int16_t GetStatus(int index) = 0;
  // The store that serves the user named in `userDocument`; not owned by the
  // caller (it lives as long as this store). May be null in derived stores.
  virtual CUserDicBase* GetUserStore(const std::string& userDocument) = 0;
  virtual bool AddEntryFromRecord(std::string_view record, bool rebuildMaps) = 0;
  virtual int FindPos(const std::string& sortKey) = 0;
  virtual int FindPos2(const std::string& sortKey) = 0;
  virtual bool ReadLine(CUserDicReadCursor& cursor, std::string& text) = 0;
  virtual bool ReadShort(CUserDicReadCursor& cursor, int16_t& value) = 0;
  virtual void RebuildIdMaps() = 0;

  // A new entry id: `timeText` (the 12 digits "%y%m%d%H%M%S" the caller takes
  // once per command) followed by a counter as "%04d". The counter goes on
  // from the last id made with the same time text and skips ids the store
  // already holds, so ids stay unique however many commands share a second.
  // Call it while holding the lock.
  virtual std::string MakeNewId(const std::string& timeText) = 0;

  // The bytes Save would write now (header included).
  virtual uint64_t GetFileBytes() = 0;
  // The file bytes of the entry DeleteEntry(id) would remove; 0 when no entry
  // has the id.
  virtual uint64_t GetEntryFileBytes(const std::string& id) = 0;
};
