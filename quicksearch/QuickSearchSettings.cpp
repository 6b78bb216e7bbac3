/*
 * Reads and writes the tool's settings and the shared product language through the CRegValue
 * objects that ToolValue and ProductValue build for the current user's hive. Reads supply a
 * fallback for a missing value; the trace switch and the terminal class list also write their
 * defaults back. Hot keys make a round trip: WriteHotKeySetting and ReadHotKeySetting build the
 * same value names from Prefix, and a stored key of 0 turns into the direction's default only on
 * reading. No state is kept here between calls.
 */
#include "quicksearch/QuickSearchSettings.h"

#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/ToolUtilities.h"

void InitQuickSearchProcess() {
  // ToolValue and ProductValue name their base themselves, so they do not depend on this default.
  InitDefaultRegistryBase(kQuickSearchRegistryBase);
  quicksearch::RegisterQuickSearchStrings();
}

CRegValue ToolValue(std::string_view subKey, std::string_view valueName) {
  return CRegValue(HKEY_CURRENT_USER, kQuickSearchRegistryBase, CRegValue::KEY_ALL_ACCESS, subKey, valueName);
}

CRegValue ProductValue(std::string_view subKey, std::string_view valueName) {
  return CRegValue(HKEY_CURRENT_USER, kProductRegistryBase, CRegValue::KEY_ALL_ACCESS, subKey, valueName);
}

std::string ReadProductLanguage(const std::string& fallback) {
  std::string language = ProductValue("Settings\\", "language").ReadString(fallback);
  // ReadString's default covers a missing value; this line covers one that exists but is empty.
  // The result is empty only if the fallback is.
  if (language.empty()) language = fallback;
  return language;
}

CTraceSettings InitTraceSettings() {
  CTraceSettings settings;
  CRegValue useLog = ToolValue("Settings\\", "UseErrorLog");
  CRegValue logFile = ToolValue("Settings\\", "ErrorLogFile");
  // A missing value reads as 0 and counts as off. The number is unsigned, so "below 1" means
  // exactly 0.
  if (useLog.ReadDWord(0) < 1) {
    std::uint32_t off = 0;
    useLog.SetFlag(off);
    // A path the user has already entered is kept, even while the trace is off. The returned path
    // stays empty in this branch.
    if (logFile.ReadString("").empty()) logFile.SetString(kDefaultErrorLogFile);
    return settings;
  }
  settings.m_bEnabled = true;
  settings.m_strPath = logFile.ReadString("");
  // The default path is used for this run only; unlike the branch above, nothing is written back.
  if (settings.m_strPath.empty()) settings.m_strPath = kDefaultErrorLogFile;
  return settings;
}

std::uint32_t CHotKeyCombination::Modifiers() const {
  // Any non-zero flag counts as held. Ctrl+Shift, for example, gives 4 | 2 = 6.
  std::uint32_t modifiers = 0;
  if (m_nShift != 0) modifiers |= MOD_SHIFT;
  if (m_nCtrl != 0) modifiers |= MOD_CONTROL;
  if (m_nAlt != 0) modifiers |= MOD_ALT;
  return modifiers;
}

CHotKeyCombination DefaultHotKey(HotKeyDirection direction) {
  CHotKeyCombination combination;
  combination.m_nCtrl = 1;
  combination.m_nShift = 1;
  // The codes for D and E; virtual-key codes of letters equal their upper-case ASCII codes.
  combination.m_nKey = direction == HotKeyDirection::DeEn ? 0x44 : 0x45;
  return combination;
}

CHotKeyCombination EffectiveHotKey(HotKeyDirection direction, const CHotKeyCombination& combination) {
  return combination.m_nKey == 0 ? DefaultHotKey(direction) : combination;
}

namespace {

// These prefixes are part of the stored value names ("deen_key", "ende_key"): changing one makes
// the tool miss combinations already saved.
const char* Prefix(HotKeyDirection direction) { return direction == HotKeyDirection::DeEn ? "deen_" : "ende_"; }

}  // namespace

CHotKeyCombination ReadHotKeySetting(HotKeyDirection direction) {
  const std::string prefix = Prefix(direction);
  CHotKeyCombination combination;
  combination.m_nAlt = ToolValue("Settings\\", prefix + "alt").ReadDWord(0);
  combination.m_nCtrl = ToolValue("Settings\\", prefix + "ctrl").ReadDWord(0);
  combination.m_nShift = ToolValue("Settings\\", prefix + "shift").ReadDWord(0);
  // Only the low byte counts: 0x144 becomes 0x44 (D), and 0x100 becomes 0, which the next line
  // replaces with the default.
  combination.m_nKey = static_cast<std::uint8_t>(ToolValue("Settings\\", prefix + "key").ReadDWord(0) & 0xFF);
  return EffectiveHotKey(direction, combination);
}

// Stores the combination as given, without EffectiveHotKey: a key of 0 is written as 0, and the
// next ReadHotKeySetting returns the default with its own modifiers.
void WriteHotKeySetting(HotKeyDirection direction, const CHotKeyCombination& combination) {
  const std::string prefix = Prefix(direction);
  // Local copies, so that whatever SetFlag does with its argument cannot reach the caller's
  // combination.
  std::uint32_t alt = combination.m_nAlt, ctrl = combination.m_nCtrl, shift = combination.m_nShift;
  ToolValue("Settings\\", prefix + "alt").SetFlag(alt);
  ToolValue("Settings\\", prefix + "ctrl").SetFlag(ctrl);
  ToolValue("Settings\\", prefix + "shift").SetFlag(shift);
  ToolValue("Settings\\", prefix + "key").WriteBinaryDWord(combination.m_nKey);
}

void FormatHotKey(std::uint32_t alt, std::uint32_t ctrl, std::uint32_t shift, std::uint8_t key,
                  std::string_view language, std::string& modifierText, std::string& keyText) {
  if (key >= 0x70 && key <= 0x7B) {
    // 0x70 - 0x6F = 1 gives "F1", and 0x7B - 0x6F = 12 gives "F12".
    keyText = "F" + std::to_string(key - 0x6F);
  } else if (key != 0) {
    keyText = std::string(1, static_cast<char>(key));
  }
  // Cleared before the language is checked, because the loop below appends and an unknown language
  // must leave no old text. The key text is already set by then, so it does not depend on the
  // language.
  modifierText.clear();
  const char* names[3] = {nullptr, nullptr, nullptr};
  if (language == "DE") {
    names[0] = "[Strg]";
    names[1] = "[Umschalt]";
    names[2] = "[Alt]";
  } else if (language == "EN" || language == "FR") {
    names[0] = "[Ctrl]";
    names[1] = "[Shift]";
    names[2] = "[Alt]";
  } else {
    return;
  }
  // Must keep the order of `names`, since both are read with the same index. Ctrl and Alt held in
  // "EN" give "[Ctrl] + [Alt]".
  const bool held[3] = {ctrl != 0, shift != 0, alt != 0};
  for (int i = 0; i < 3; ++i) {
    if (!held[i]) continue;
    if (!modifierText.empty()) modifierText += " + ";
    modifierText += names[i];
  }
}

const char* DefaultTerminalWindowClasses() {
  return "xterm|uxterm|urxvt|rxvt|gnome-terminal|gnome-terminal-server|konsole|xfce4-terminal|mate-terminal|"
         "lxterminal|qterminal|terminator|tilix|kitty|alacritty|st|st-256color|eterm|terminology|guake|yakuake|"
         "sakura|wezterm|org.wezfurlong.wezterm|foot|cool-retro-term|x-terminal-emulator";
}

std::vector<std::string> ReadTerminalWindowClasses() {
  CRegValue value = ToolValue("Settings\\", "TerminalWindowClasses");
  // The "\x01" default marks a missing value, so that a list the user has emptied on purpose is
  // not mistaken for one and refilled with the defaults.
  std::string text = value.ReadString("\x01");
  if (text == "\x01") {
    text = DefaultTerminalWindowClasses();
    value.SetString(text);
  }
  std::vector<std::string> classes;
  SplitToArray(text, classes, "|", true);
  return classes;
}
