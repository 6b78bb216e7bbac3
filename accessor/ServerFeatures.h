#pragma once
// CServerFeatures: the parts of the product the server lets the caller use:
// the user dictionary, the macros and the book. Each is on until the server
// switches it ("userdict", "macros" and "book" system messages).
#include <cstdint>
#include <string>

class CServerFeatures {
 public:
  // Whether `type` names a feature the server switches.
  static bool IsFeature(const std::string& type);
  // Switches the feature `type` names; nothing for any other type.
  void Switch(const std::string& type, bool on);

  std::int32_t UserDicEnabled() const { return m_userDic; }
  std::int32_t MacrosEnabled() const { return m_macros; }
  std::int32_t BookEnabled() const { return m_book; }

 private:
  std::int32_t m_userDic = 1;
  std::int32_t m_macros = 1;
  std::int32_t m_book = 1;
};
