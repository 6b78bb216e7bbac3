#pragma once
// The quick-search tool's settings in the current user's hive, below its own
// base "Software\Dravelmonsen\Kelmorad\2012\OfficeInt\" (Settings\..., and
// Search\lastvalue00..19 for the history, see SearchLists.h), plus the user
// interface language that all programs of the product share.
//
//   Settings\deen_alt, deen_ctrl, deen_shift   4-byte binary, 0 or 1
//   Settings\deen_key                          4-byte binary, key code in the low byte (0: none)
//   Settings\ende_alt ... ende_key             the same for English -> German
//   Settings\dictsourcelanguage                "DE" or "EN"
//   Settings\UseErrorLog                       4-byte binary; 1 or more: trace on
//   Settings\ErrorLogFile                      trace file, default "C:\Kelmorad2012QuickSearch.log"
//   Settings\username, Settings\password       the intranet login (PasswordStore.h)
//   Settings\language                          the tool's own copy of the language
//   Settings\TerminalWindowClasses             window classes that get Ctrl+Shift+C/V, "|"-separated
//   (product) Settings\language                "DE", "EN" or "FR", shared by all programs
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RegValue.h"

inline constexpr const char* kQuickSearchRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\OfficeInt\\";
inline constexpr const char* kProductRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";
inline constexpr const char* kDefaultErrorLogFile = "C:\\Kelmorad2012QuickSearch.log";

// Process start-up of a quick-search program: the tool's registry base
// becomes the default of every CRegValue, and its texts are registered.
void InitQuickSearchProcess();

// A value under the tool's base in the current user's hive.
CRegValue ToolValue(std::string_view subKey, std::string_view valueName);
// A value under the product's base in the current user's hive.
CRegValue ProductValue(std::string_view subKey, std::string_view valueName);

// The shared user-interface language (product Settings\language); `fallback`
// (the user's default language) when it is missing or empty.
std::string ReadProductLanguage(const std::string& fallback);

// The trace switch, read as the window does at construction: UseErrorLog
// below 1 writes UseErrorLog = 0 back (and the default ErrorLogFile when that
// reads empty) and leaves the trace off; 1 or more turns it on with
// ErrorLogFile (its default when empty).
struct CTraceSettings {
  bool m_bEnabled = false;
  std::string m_strPath;
};
CTraceSettings InitTraceSettings();

// RegisterHotKey's modifier bits.
inline constexpr std::uint32_t MOD_ALT = 1;
inline constexpr std::uint32_t MOD_CONTROL = 2;
inline constexpr std::uint32_t MOD_SHIFT = 4;

// A hot key: three modifier flags (non-zero: part of it) and a Windows
// virtual-key code, 0x41-0x5A (A-Z) or 0x70-0x7B (F1-F12); 0 = no key.
struct CHotKeyCombination {
  std::uint32_t m_nAlt = 0;
  std::uint32_t m_nCtrl = 0;
  std::uint32_t m_nShift = 0;
  std::uint8_t m_nKey = 0;

  // MOD_SHIFT, MOD_CONTROL and MOD_ALT for the flags that are set.
  std::uint32_t Modifiers() const;
  friend bool operator==(const CHotKeyCombination&, const CHotKeyCombination&) = default;
};

enum class HotKeyDirection { DeEn, EnDe };

// Ctrl+Shift+D (DE->EN) or Ctrl+Shift+E (EN->DE).
CHotKeyCombination DefaultHotKey(HotKeyDirection direction);
// `combination`, or the direction's default when its key is 0 (its flags are
// then ignored): what is registered.
CHotKeyCombination EffectiveHotKey(HotKeyDirection direction, const CHotKeyCombination& combination);
// The stored combination of a direction (values read as 4-byte numbers,
// default 0; the key is the low byte), with EffectiveHotKey applied.
CHotKeyCombination ReadHotKeySetting(HotKeyDirection direction);
// Writes the four values of a direction (flags and key as 4-byte binary).
void WriteHotKeySetting(HotKeyDirection direction, const CHotKeyCombination& combination);

// The texts of a combination: `keyText` unchanged for key 0, "F1".."F12" for
// 0x70-0x7B, else the key code as one character; `modifierText` the held
// modifiers in the order ctrl, shift, alt joined by " + ", named "[Strg]",
// "[Umschalt]", "[Alt]" for "DE", "[Ctrl]", "[Shift]", "[Alt]" for "EN" and
// "FR", and empty for any other language.
void FormatHotKey(std::uint32_t alt, std::uint32_t ctrl, std::uint32_t shift, std::uint8_t key,
                  std::string_view language, std::string& modifierText, std::string& keyText);

// The window classes (WM_CLASS instance or class, compared without regard to
// case) whose copy and paste keys are Ctrl+Shift+C and Ctrl+Shift+V, so that
// the tool never sends Ctrl+C (an interrupt) to a shell. Read from
// TerminalWindowClasses, written with the default list when missing.
std::vector<std::string> ReadTerminalWindowClasses();
// The list written when the value is missing.
const char* DefaultTerminalWindowClasses();
