/*
 * Maps the three feature names, compared exactly and with case, to flags kept as 1 or 0.
 */
#include "accessor/ServerFeatures.h"

bool CServerFeatures::IsFeature(const std::string& type) {
  return type == "userdict" || type == "macros" || type == "book";
}

void CServerFeatures::Switch(const std::string& type, bool on) {
  const std::int32_t value = on ? 1 : 0;
  if (type == "userdict") m_userDic = value;
  else if (type == "macros") m_macros = value;
  else if (type == "book") m_book = value;
}
