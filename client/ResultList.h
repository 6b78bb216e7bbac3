#pragma once
// The records of the search reply on display, in the order the result views
// show them.
#include <cstddef>
#include <deque>
#include <string>

// One record: a dictionary entry (id of at most 10 characters), a user entry
// (id of 11 characters or more), a multi-word note (ids 9990000-9990099) or
// the no-exact-match note (id "9999999": word = the suggested word,
// searchword empty, relation = German + " - " + English description,
// translation = the base form). Translations hold lines separated by "|".
struct CResultRecord {
  std::string id;
  std::string word;
  std::string searchWord;
  std::string relation;
  std::string translation;

  bool operator==(const CResultRecord&) const = default;
};

class CResultList {
 public:
  // The most records AddFirst keeps (previous pages add at the head).
  static constexpr std::size_t kMaxHeadRecords = 500;

  // Adds at the head, then drops the last record while more than 500 remain.
  void AddFirst(CResultRecord record);
  // Adds at the tail, without a limit.
  void AddLast(CResultRecord record) { m_records.push_back(std::move(record)); }
  void Clear() { m_records.clear(); }
  // Removes the first record whose id is `id`; false when there is none.
  bool RemoveFirstWithId(const std::string& id);

  bool Empty() const { return m_records.empty(); }
  std::size_t Size() const { return m_records.size(); }
  const CResultRecord& operator[](std::size_t index) const { return m_records[index]; }
  std::deque<CResultRecord>::const_iterator begin() const { return m_records.begin(); }
  std::deque<CResultRecord>::const_iterator end() const { return m_records.end(); }

 private:
  std::deque<CResultRecord> m_records;
};
