// CUserDicStore::ApplyChanges: few changes one after the other under the
// entry lock, many as one batch that is worked out while the readers go on
// and then put in place at once.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/SortKeyBuilder.h"
#include "engine/UserDicStore.h"

namespace {

// Fewer changes than this are made one after the other under the entry lock:
// each costs a shift of the arrays, a batch a pass over them.
constexpr std::size_t kBatchFrom = 16;

// Entries with equal texts (what AddEntry keeps once), for hash sets.
template <typename EntryType>
struct SameTexts {
  static bool Equal(const EntryType& x, const EntryType& y) {
    return x.side[0].word == y.side[0].word && x.side[0].category == y.side[0].category &&
           x.side[1].word == y.side[1].word && x.side[1].category == y.side[1].category;
  }
  std::size_t operator()(const EntryType* e) const {
    std::size_t h = 0;
    for (const auto& side : e->side) {
      h = h * 31 + std::hash<std::string_view>()(side.word);
      h = h * 31 + std::hash<std::string_view>()(side.category);
    }
    return h;
  }
  bool operator()(const EntryType* x, const EntryType* y) const { return Equal(*x, *y); }
};

// The stored entries of one side with the new ones (in key order) merged in
// after the stored ones of equal key, where AddEntry puts them; the removed
// ones left out.
template <typename Stored, typename Entry, typename Removed>
std::vector<Entry*> MergedOrder(const std::vector<Stored>& stored, const std::vector<Entry*>& fresh,
                                const Removed& removed, int side) {
  std::vector<Entry*> order;
  order.reserve(stored.size() - removed.size() + fresh.size());
  std::size_t next = 0;
  for (const Stored& entry : stored) {
    while (next < fresh.size() && fresh[next]->side[side].sortKey < entry->side[side].sortKey) {
      order.push_back(fresh[next++]);
    }
    if (removed.count(&*entry) == 0) order.push_back(&*entry);
  }
  while (next < fresh.size()) order.push_back(fresh[next++]);
  return order;
}

}  // namespace

bool CUserDicStore::IsOrderly() const {
  for (size_t i = 1; i < m_bySideA.size(); ++i) {
    if (m_bySideA[i]->side[0].sortKey < m_bySideA[i - 1]->side[0].sortKey) return false;
  }
  for (size_t i = 1; i < m_bySideB.size(); ++i) {
    if (m_bySideB[i]->side[1].sortKey < m_bySideB[i - 1]->side[1].sortKey) return false;
  }
  for (auto it = m_byId.begin(); it != m_byId.end();) {
    const auto next = m_byId.equal_range(it->first).second;
    if (std::next(it) != next) return false;
    it = next;
  }
  return true;
}

void CUserDicStore::ApplyChanges(const std::vector<CUserWordChange>& changes, bool reversed,
                                 const std::string& timeText) {
  const std::lock_guard<std::recursive_timed_mutex> change(m_changeMutex);
  if (changes.size() >= kBatchFrom && IsOrderly()) {
    ApplyAsBatch(changes, reversed, timeText);
  } else {
    ApplyOneByOne(changes, reversed, timeText);
  }
}

void CUserDicStore::ApplyOneByOne(const std::vector<CUserWordChange>& changes, bool reversed,
                                  const std::string& timeText) {
  const std::lock_guard<std::recursive_timed_mutex> guard(m_mutex);
  // The readers' direction is theirs again afterwards.
  const bool readersDirection = m_reversed;
  m_reversed = reversed;
  CUserDicBase::ApplyChanges(changes, reversed, timeText);
  m_reversed = readersDirection;
}

// What a batch works out beside the entries, in its phases: the ids of its
// changes, the removals, the additions (in the order of the changes), and
// putting them all in place.
struct CUserDicStore::Batch {
  Batch(CUserDicStore& owner, std::size_t changes) : store(owner) {
    added.reserve(changes);
    ids.reserve(changes);
    addedTexts.reserve(changes);
  }

  // The entry that has `id` now, the batch's changes counted in (null: none).
  Entry* Find(const std::string& id) const {
    const auto touched = ids.find(id);
    if (touched != ids.end()) return touched->second;
    const auto stored = store.m_byId.find(id);
    return stored == store.m_byId.end() ? nullptr : stored->second;
  }

  // The id of a new entry: MakeNewId, with the batch's ids counted in.
  std::string NewId(const std::string& timeText) {
    return store.NextId(timeText, [this](const std::string& id) { return Find(id) != nullptr; });
  }

  // Removes the entry with `id`, when there is one.
  void Remove(const std::string& id) {
    Entry* entry = Find(id);
    if (entry == nullptr) return;
    ids[id] = nullptr;
    changed = true;
    if (entry->fresh) {
      entry->doomed = true;  // one of the batch's own: it never comes in
      addedTexts.erase(entry);
    } else {
      removed.insert(entry);
    }
  }

  // Whether an entry with these four texts is there now (AddEntry keeps one).
  bool Present(const Entry& e) const {
    if (addedTexts.count(&e) != 0) return true;
    const std::string& key = e.side[0].sortKey;
    auto first = std::lower_bound(
        store.m_bySideA.begin(), store.m_bySideA.end(), key,
        [](const std::unique_ptr<Entry>& x, const std::string& k) { return x->side[0].sortKey < k; });
    for (; first != store.m_bySideA.end() && (*first)->side[0].sortKey == key; ++first) {
      if (removed.count(first->get()) == 0 && SameTexts<Entry>::Equal(**first, e)) return true;
    }
    return false;
  }

  // Adds `entry` unless the pair is there already.
  void Add(std::unique_ptr<Entry> entry) {
    if (Present(*entry)) return;
    entry->fresh = true;
    addedTexts.insert(entry.get());
    ids[entry->id] = entry.get();
    changed = true;
    added.push_back(std::move(entry));
  }

  // Puts the batch in place: the new arrays are worked out beside the old
  // ones, then swapped in under the entry lock (pointers only move).
  void PutInPlace() {
    for (const auto& entry : added) entry->fresh = false;
    std::vector<Entry*> newA;
    for (const auto& entry : added)
      if (!entry->doomed) newA.push_back(entry.get());
    std::vector<Entry*> newB = newA;
    std::stable_sort(newA.begin(), newA.end(),
                     [](const Entry* x, const Entry* y) { return x->side[0].sortKey < y->side[0].sortKey; });
    std::stable_sort(newB.begin(), newB.end(),
                     [](const Entry* x, const Entry* y) { return x->side[1].sortKey < y->side[1].sortKey; });
    const std::vector<Entry*> orderA = MergedOrder(store.m_bySideA, newA, removed, 0);
    std::vector<Entry*> orderB = MergedOrder(store.m_bySideB, newB, removed, 1);
    std::vector<std::unique_ptr<Entry>> ownedA;
    ownedA.reserve(orderA.size());
    std::vector<std::unique_ptr<Entry>> gone;
    gone.reserve(removed.size() + added.size());
    for (const Entry* entry : removed) const_cast<Entry*>(entry)->doomed = true;
    {
      const std::lock_guard<std::recursive_timed_mutex> guard(store.m_mutex);
      for (auto& stored : store.m_bySideA) {
        if (stored->doomed) {
          gone.push_back(std::move(stored));
        } else {
          (void)stored.release();  // owned through orderA from here on
        }
      }
      for (auto& entry : added) {
        if (entry->doomed) {
          gone.push_back(std::move(entry));
        } else {
          (void)entry.release();
        }
      }
      for (Entry* entry : orderA) ownedA.emplace_back(entry);
      store.m_bySideA.swap(ownedA);
      store.m_bySideB.swap(orderB);
    }
    store.m_byId.reserve(store.m_byId.size() + ids.size());
    for (const auto& [id, entry] : ids) {
      const std::string name(id);
      store.m_byId.erase(name);
      if (entry != nullptr && !entry->doomed) store.m_byId.emplace(name, entry);
    }
    store.m_unsaved = true;
    // `gone`, `ownedA` (the old array, empty now) and `orderB` go here, outside the entry lock.
  }

  CUserDicStore& store;
  std::vector<std::unique_ptr<Entry>> added;
  std::unordered_set<const Entry*> removed;  // entries of the store
  // Ids the batch touched (views of ids that outlive the batch: those of
  // the changes and of the entries): the entry that has the id now (null:
  // none).
  std::unordered_map<std::string_view, Entry*> ids;
  // The batch's own entries that are still there, by their four texts.
  std::unordered_set<const Entry*, SameTexts<Entry>, SameTexts<Entry>> addedTexts;
  bool changed = false;
};

void CUserDicStore::ApplyAsBatch(const std::vector<CUserWordChange>& changes, bool reversed,
                                 const std::string& timeText) {
  // Worked out while the readers go on: nothing else changes the arrays
  // while the change lock is held, and the readers only read them.
  Batch batch(*this, changes.size());
  const int a = reversed ? 1 : 0;
  const CSortKeyBuilder keys;
  for (const CUserWordChange& change : changes) {
    if (change.kind != CUserWordChange::Kind::Insert) batch.Remove(change.id);
    if (change.kind == CUserWordChange::Kind::Delete) continue;
    auto entry = std::make_unique<Entry>();
    entry->id = change.kind == CUserWordChange::Kind::Insert ? batch.NewId(timeText) : FileSafeId(change.id);
    entry->status = change.status;
    FillSide(entry->side[a], keys, a == 0 ? m_sourceLanguage : m_targetLanguage, change.word, change.category);
    FillSide(entry->side[1 - a], keys, a == 0 ? m_targetLanguage : m_sourceLanguage, change.word2, change.category2);
    batch.Add(std::move(entry));
  }
  if (batch.changed) batch.PutInPlace();
}
