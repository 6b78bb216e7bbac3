#pragma once
// CSetCodeTables: the code tables a file set's texts are compressed with.
// A set uses the static tables (engine/CodeTable.h, LoadStaticCodeTables)
// unless its set-up says nostaticdicts; without them every table is empty
// and the texts are stored as they are. Table A codes the German entry
// texts (direction "DE"), table B those of the other direction.
#include <string>

#include "engine/CodeTable.h"

class CSetCodeTables {
 public:
  CSetCodeTables() = default;
  CSetCodeTables(const CSetCodeTables&) = delete;
  CSetCodeTables& operator=(const CSetCodeTables&) = delete;

  // Fills the entry-text tables (the static ones, or none) and builds their
  // expansion tables.
  void Load(bool staticTables);
  bool UsesStaticTables() const { return m_static; }
  // The table of the entry texts of `language` ("DE": A, anything else: B).
  const CCodeTable& ForLanguage(const std::string& language) const { return language == "DE" ? m_a : m_b; }
  // Fills `table` with the search-word table of direction `language` ("DE"
  // and "GER": the German one) when the set uses the static tables, and
  // builds its expansion table.
  void LoadSearchWordTable(const std::string& language, CCodeTable& table) const;

 private:
  CCodeTable m_a;
  CCodeTable m_b;
  bool m_static = true;
};
