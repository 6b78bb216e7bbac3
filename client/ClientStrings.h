#pragma once
// The desktop client's string table: every text of the main dialog by its
// German id (English at id + 10000). The client has no French texts; with
// the user interface on "FR" it shows its English texts, which stand once
// more at id + 20000, so one window never mixes languages.
#include <cstdint>
#include <string>
#include <string_view>

namespace client {

enum ClientStringId : std::uint32_t {
  // Tooltips of the main dialog's controls (ApplyLanguageTexts, in this order).
  IDS_TIP_STATUS = 10000,         // 1021
  IDS_TIP_SEARCHFIELD = 10001,    // 1030
  IDS_TIP_PREVPAGE = 10002,       // 1022
  IDS_TIP_NEXTPAGE = 10003,       // 1023
  IDS_MAKER_ADDRESS = 10004,      // 1056: the maker's web address
  IDS_PRODUCT_ADDRESS = 10005,    // 1058: the product's web address
  IDS_TIP_TAB_DEEN_EN = 10006,    // 1033
  IDS_TIP_TAB_DEEN_DE = 10007,    // 1031
  IDS_TIP_TAB_ENDE_DE = 10008,    // 1032
  IDS_TIP_TAB_ENDE_EN = 10009,    // 1034
  IDS_TIP_LEXICON = 10010,        // 1037
  IDS_TIP_EXTENDED = 10011,       // 1038
  IDS_TIP_MULTIWORD = 10012,      // 1039
  IDS_TIP_HISTORY_BACK = 10013,   // 1071
  IDS_TIP_HISTORY_FORWARD = 10014,  // 1072
  IDS_TIP_SEARCH_DE = 10015,      // 1073
  IDS_TIP_SEARCH_EN = 10016,      // 1074
  IDS_TIP_SETTINGS = 10017,       // 1059
  IDS_TIP_USERDIC = 10018,        // 1060
  IDS_TIP_HELP = 10019,           // 1061
  IDS_TIP_SWITCHVIEW = 10020,     // 1062
  IDS_MAKER_ADDRESS_2 = 10021,    // 1063: the maker's web address

  IDS_CONNECTION_LOST = 10101,
  // Said when the accessor has not finished a request after 300 polls.
  IDS_NO_ANSWER = 10105,

  IDS_MODE_LEXICON = 10150,
  IDS_MODE_EXTENDED = 10151,
  IDS_MODE_MULTIWORD = 10152,

  IDS_NO_RESULTS = 10206,
  IDS_CLIENT_REJECTED = 10207,
  IDS_SERVER_MESSAGE = 10208,
  IDS_INIT_FAILED = 10209,
  IDS_ERROR_TITLE = 10210,
  IDS_NEW_VERSION_TITLE = 10211,
  IDS_NEW_VERSION = 10212,
  IDS_IMPORT_DONE = 10219,
  IDS_IMPORT_TITLE = 10220,

  IDS_STATUS_EXTENDED = 10300,
  IDS_STATUS_EXTENDED_MORE = 10301,
  IDS_STATUS_LEXICON_START = 10310,
  IDS_STATUS_LEXICON_FROM = 10312,
  IDS_STATUS_MULTIWORD = 10320,

  // The copy command of the rich-text pages' context menu.
  IDS_MENU_COPY = 10330,

  // The help command when the help pages are not installed ("%s": the file).
  IDS_HELP_MISSING = 10340,
  IDS_HELP_TITLE = 10341,
  // After a failed import: the words stored, the words of the import, the
  // words not stored.
  IDS_IMPORT_COUNTS = 10342,

  // The dictionaries' key file cannot be read ("%s": the file).
  IDS_KEY_UNREADABLE = 10350,
};

// Adds the client's texts to the process's string table (once is enough;
// again does no harm).
void RegisterClientStrings();

// The text of `id` in the interface language `language` (the English one for
// "EN", the copy at id + 20000 for "FR", the German one for every other code).
std::string ClientText(std::uint32_t id, std::string_view language);

}  // namespace client
