#pragma once
// The administration console's string table: the ids its classes and windows
// load. The German text stands at the id, the English one at id + 10000; the
// console has no French texts and shows English for any language but "DE"
// (see CAdminDeskApp::Text).
#include <cstdint>

namespace console {

// Adds the console's texts to the process's string table (once is enough;
// again does no harm).
void RegisterConsoleStrings();

inline constexpr std::uint32_t kEnglishOffset = 10000;

// Start-up.
inline constexpr std::uint32_t IDS_ABOUT_MENU = 101;      // "Inf&o KELMORAD Server"
inline constexpr std::uint32_t IDS_SOCKETS_FAILED = 103;  // socket start failed

// Tips of the main window's controls.
inline constexpr std::uint32_t IDS_TIP_CSV = 10000;
inline constexpr std::uint32_t IDS_TIP_STAR = 10001;
inline constexpr std::uint32_t IDS_TIP_USERDICT_YES = 10002;
inline constexpr std::uint32_t IDS_TIP_USERDICT_NO = 10003;
inline constexpr std::uint32_t IDS_TIP_MACROS_YES = 10004;
inline constexpr std::uint32_t IDS_TIP_MACROS_NO = 10005;
inline constexpr std::uint32_t IDS_TIP_LANGUAGE = 10006;
inline constexpr std::uint32_t IDS_TIP_WEBSITE = 10012;
inline constexpr std::uint32_t IDS_TIP_USERDATA = 10013;
inline constexpr std::uint32_t IDS_TIP_CLIENTDEPLOY = 10014;
inline constexpr std::uint32_t IDS_TIP_IPCONFIG = 10015;
inline constexpr std::uint32_t IDS_TIP_CLIENTDEPLOY_TEXT = 10016;
inline constexpr std::uint32_t IDS_TIP_UPDATE = 10018;
inline constexpr std::uint32_t IDS_TIP_2003 = 10019;

// Texts of the main window's controls.
inline constexpr std::uint32_t IDS_CLIENTDEPLOY_BUTTON = 10109;
inline constexpr std::uint32_t IDS_UPDATE_BUTTON = 10111;
inline constexpr std::uint32_t IDS_REPLACE_CHECK = 10112;
inline constexpr std::uint32_t IDS_REPLACE_NOTE = 10113;

// Contact dialog.
inline constexpr std::uint32_t IDS_CONTACT_INTRO = 10130;
inline constexpr std::uint32_t IDS_CONTACT_NAME = 10131;
inline constexpr std::uint32_t IDS_CONTACT_EMAIL = 10132;
inline constexpr std::uint32_t IDS_CONTACT_PHONE = 10133;
inline constexpr std::uint32_t IDS_CONTACT_APPLY = 10134;
inline constexpr std::uint32_t IDS_CONTACT_CANCEL = 10135;
inline constexpr std::uint32_t IDS_CONTACT_WRITE_FAILED = 10136;

// Connection data dialog.
inline constexpr std::uint32_t IDS_CONNECTION_INTRO = 10150;
inline constexpr std::uint32_t IDS_CONNECTION_ADDRESS = 10151;
inline constexpr std::uint32_t IDS_CONNECTION_PORT = 10152;
inline constexpr std::uint32_t IDS_CONNECTION_APPLY = 10153;
inline constexpr std::uint32_t IDS_CONNECTION_CANCEL = 10154;
inline constexpr std::uint32_t IDS_CONNECTION_BAD_ADDRESS = 10155;

// Client-setup dialog.
inline constexpr std::uint32_t IDS_DEPLOY_CREATE = 10171;
inline constexpr std::uint32_t IDS_DEPLOY_CANCEL = 10172;
inline constexpr std::uint32_t IDS_DEPLOY_FOLDER = 10173;
inline constexpr std::uint32_t IDS_DEPLOY_WHERE = 10174;
inline constexpr std::uint32_t IDS_DEPLOY_STANDARD = 10175;
inline constexpr std::uint32_t IDS_DEPLOY_OWN = 10176;
inline constexpr std::uint32_t IDS_DEPLOY_TITLE = 10179;

// Messages.
inline constexpr std::uint32_t IDS_CONNECTION_QUESTION = 10212;
inline constexpr std::uint32_t IDS_CONNECTION_QUESTION_TITLE = 10213;
inline constexpr std::uint32_t IDS_CONNECTION_WRITE_FAILED = 10214;
inline constexpr std::uint32_t IDS_ERROR_TITLE = 10215;
inline constexpr std::uint32_t IDS_DEPLOY_FAILED = 10216;
inline constexpr std::uint32_t IDS_DEPLOY_DONE = 10217;
inline constexpr std::uint32_t IDS_IMPORT_DONE = 10219;
inline constexpr std::uint32_t IDS_IMPORT_DONE_TITLE = 10220;
inline constexpr std::uint32_t IDS_WEBSETUP_FAILED = 10224;
inline constexpr std::uint32_t IDS_WEBSETUP_DONE = 10225;
inline constexpr std::uint32_t IDS_NO_CONNECTION = 10226;
inline constexpr std::uint32_t IDS_SUCCESS_TITLE = 10227;
inline constexpr std::uint32_t IDS_IMPORT_FAILED = 10228;
inline constexpr std::uint32_t IDS_REPLACE_QUESTION = 10229;
inline constexpr std::uint32_t IDS_REPLACE_QUESTION_TITLE = 10230;
inline constexpr std::uint32_t IDS_NOTE_TITLE = 10240;
// The server has not confirmed an import within the wait (it may still be at work).
inline constexpr std::uint32_t IDS_IMPORT_UNCONFIRMED = 10241;
// A new import while the server may still be working on the last one.
inline constexpr std::uint32_t IDS_IMPORT_STILL_RUNNING = 10242;
// The server has not confirmed the quick-search installer within the wait.
inline constexpr std::uint32_t IDS_WEBSETUP_UNCONFIRMED = 10243;
// A confirmation with an error but no text of its own.
inline constexpr std::uint32_t IDS_SERVER_REFUSED = 10244;
// The connection ended while the server may still have been importing.
inline constexpr std::uint32_t IDS_IMPORT_OUTCOME_UNKNOWN = 10245;

// Tray menus and the window's names by edition.
inline constexpr std::uint32_t IDR_TRAYMENU_EN = 129;
inline constexpr std::uint32_t IDR_TRAYMENU_DE = 130;
inline constexpr std::uint32_t ID_TRAY_SHOW = 32771;

// IP check.
inline constexpr std::uint32_t IDS_IPCHECK_WAIT = 10315;
inline constexpr std::uint32_t IDS_IPCHECK_TITLE = 10316;
inline constexpr std::uint32_t IDS_IPCHECK_FAILED = 10317;

}  // namespace console
