#pragma once
// The quick-search tool's texts: ids of its string table (the German text at
// the id, English at id + 10000, French at id + 20000; CLanguageSupport picks
// by language) and the call that registers them. The windows take their
// labels from here too.
#include <cstdint>

namespace quicksearch {

inline constexpr std::uint32_t IDS_ABOUTBOX = 101;  // one text for every language
inline constexpr std::uint32_t IDS_NO_SELECTED_TEXT = 10007;
inline constexpr std::uint32_t IDS_REPLACE_FAILED = 10008;
inline constexpr std::uint32_t IDS_CONNECTION_FAILED = 10011;        // %s error, %d status, %s address
inline constexpr std::uint32_t IDS_CONNECTION_FAILED_TITLE = 10012;
inline constexpr std::uint32_t IDS_NO_X11_DISPLAY = 10050;           // %s reason
inline constexpr std::uint32_t IDS_DICTIONARY_UNREACHABLE = 10051;   // %s error
inline constexpr std::uint32_t IDS_MODE_DICTIONARY = 10150;          // + search mode 0..2
inline constexpr std::uint32_t IDS_MODE_EXTENDED = 10151;
inline constexpr std::uint32_t IDS_MODE_MULTIWORD = 10152;
inline constexpr std::uint32_t IDS_HITS = 10160;
inline constexpr std::uint32_t IDS_TRANSLATIONS = 10161;
inline constexpr std::uint32_t IDS_HITS_FOUND = 10162;               // %s mode, %s word, %d count
inline constexpr std::uint32_t IDS_LANGUAGE_GERMAN = 10170;
inline constexpr std::uint32_t IDS_LANGUAGE_ENGLISH = 10171;
inline constexpr std::uint32_t IDS_LANGUAGE_FRENCH = 10172;
inline constexpr std::uint32_t IDS_TRANSLATION_DIRECTION = 10180;    // %s source, %s target
inline constexpr std::uint32_t IDS_HOTKEY_INSTRUCTION = 10181;
inline constexpr std::uint32_t IDS_KEY_CTRL = 10182;
inline constexpr std::uint32_t IDS_KEY_SHIFT = 10183;
inline constexpr std::uint32_t IDS_KEY_ALT = 10184;
inline constexpr std::uint32_t IDS_TITLE = 10200;
inline constexpr std::uint32_t IDS_SETTINGS_TITLE = 10201;
inline constexpr std::uint32_t IDS_CURRENT_LANGUAGE = 10280;
inline constexpr std::uint32_t IDS_HOTKEYS = 10281;
inline constexpr std::uint32_t IDS_AUTH_PROMPT = 10400;
inline constexpr std::uint32_t IDS_AUTH_USERNAME = 10401;
inline constexpr std::uint32_t IDS_AUTH_PASSWORD = 10402;
inline constexpr std::uint32_t IDS_AUTH_TITLE = 10403;
inline constexpr std::uint32_t IDS_HOTKEY_FAILED = 11000;            // %s error text

// Adds the tool's texts to the process's string table (idempotent).
void RegisterQuickSearchStrings();

}  // namespace quicksearch
