/*
 * Fills code tables from the static ones on request; the flag Load records also steers later
 * LoadSearchWordTable calls.
 */
#include "engine/SetCodeTables.h"

void CSetCodeTables::Load(bool staticTables) {
  m_static = staticTables;
  if (m_static) LoadStaticCodeTables(&m_a, &m_b, nullptr, nullptr);
  m_a.BuildExpansionTable();
  m_b.BuildExpansionTable();
}

void CSetCodeTables::LoadSearchWordTable(const std::string& language, CCodeTable& table) const {
  if (m_static) {
    if (language == "DE" || language == "GER") LoadStaticCodeTables(nullptr, nullptr, &table, nullptr);
    else LoadStaticCodeTables(nullptr, nullptr, nullptr, &table);
  }
  // Also runs without static tables, expanding whatever the caller's table already holds.
  table.BuildExpansionTable();
}
