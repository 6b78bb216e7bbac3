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
// Why a request to the intranet server failed (the %s of IDS_CONNECTION_FAILED).
inline constexpr std::uint32_t IDS_NO_XML_REPLY = 10060;
inline constexpr std::uint32_t IDS_EMPTY_REPLY = 10061;
inline constexpr std::uint32_t IDS_HTTP_STATUS = 10062;              // %d status
inline constexpr std::uint32_t IDS_TRANSFER_TIMEOUT = 10063;         // %d seconds
inline constexpr std::uint32_t IDS_NAME_NOT_RESOLVED = 10064;
inline constexpr std::uint32_t IDS_CANNOT_CONNECT = 10065;
inline constexpr std::uint32_t IDS_CONNECTION_ABORTED = 10066;
inline constexpr std::uint32_t IDS_CERTIFICATE_NOT_TRUSTED = 10067;
inline constexpr std::uint32_t IDS_INVALID_SERVER_RESPONSE = 10068;
inline constexpr std::uint32_t IDS_TOO_MANY_REDIRECTS = 10069;
inline constexpr std::uint32_t IDS_SECURE_CONNECTION_FAILED = 10070;
inline constexpr std::uint32_t IDS_INVALID_ADDRESS = 10071;
inline constexpr std::uint32_t IDS_TRANSFER_FAILED = 10072;          // %d code
inline constexpr std::uint32_t IDS_REPLY_TOO_LARGE = 10073;          // %d megabytes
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
// Why a hot key could not be registered (the %s of IDS_HOTKEY_FAILED); %s the combination.
inline constexpr std::uint32_t IDS_HOTKEY_TAKEN = 11001;
inline constexpr std::uint32_t IDS_HOTKEY_NO_KEY = 11002;
inline constexpr std::uint32_t IDS_HOTKEY_NO_DISPLAY = 11003;        // no combination
inline constexpr std::uint32_t IDS_HOTKEY_REFUSED = 11004;

// Adds the tool's texts to the process's string table (idempotent).
void RegisterQuickSearchStrings();

}  // namespace quicksearch
