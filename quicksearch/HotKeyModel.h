#pragma once
// CHotKeyModel: what the hot-key dialog (CHotKeyDialog) decides. Every
// 20 ms it is given the state of the keyboard and takes over the combination
// the user holds down:
//
// - The key is the lowest held letter A-Z, else the lowest held F1-F12.
// - A key is taken only together with at least one modifier.
// - A combination without a key follows the modifier keys (and vanishes
//   when they are released); with a key it stays after the keys go up, and
//   holding the same modifiers again with another key changes only the key.
// - After 2 s (100 ticks) without any modifier held, the first modifier
//   pressed starts a new combination. The idle count starts at 100, so the
//   first modifier discards the combination the dialog was opened with.
//
// The texts are the modifier text ("[Strg] + [Alt]", names from strings
// 10182-10184 of the language) and the key text ("K", "F5").
#include <array>
#include <cstdint>
#include <string>

#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/VirtualKeys.h"

// Which of the 256 Windows virtual keys are held (bit 7 of GetKeyboardState).
using CKeyboardState = std::array<bool, 256>;

class CHotKeyModel {
 public:
  // Starts from `combination` (its texts by FormatHotKey in `language`).
  CHotKeyModel(const CHotKeyCombination& combination, std::string language);

  // One timer tick with the keys held now.
  void Tick(const CKeyboardState& keys);

  // The combination as it stands (what Apply accepts, also one without a key).
  const CHotKeyCombination& GetCombination() const { return m_combination; }
  const std::string& GetModifierText() const { return m_strModifierText; }
  const std::string& GetKeyText() const { return m_strKeyText; }
  std::uint32_t GetIdleCount() const { return m_nIdleCount; }

 private:
  CHotKeyCombination m_combination;
  std::string m_strLanguage;
  std::string m_strModifierText;
  std::string m_strKeyText;
  std::uint32_t m_nIdleCount = 100;
};
