#pragma once
// The administration console's string table: the ids its classes and windows
// load. The German text stands at the id, the English one at id + 10000; the
// console has no French texts and shows English for any language but "DE"
// (see CAdminDeskApp::Text).
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// Adds the console's texts to the process's string table (once is enough;
// again does no harm).
void RegisterConsoleStrings();

inline constexpr std::uint32_t kEnglishOffset = 10000;

// The text of the German id `id` for `language`: the German text for "DE",
// the English one (id + 10000) for any other language, the German text when
// that one is missing.
std::string ConsoleText(std::uint32_t id, std::string_view language);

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
inline constexpr std::uint32_t IDS_DEPLOY_INTRO = 10160;
inline constexpr std::uint32_t IDS_DEPLOY_GROUP = 10161;
inline constexpr std::uint32_t IDS_DEPLOY_NOTE = 10162;
inline constexpr std::uint32_t IDS_DEPLOY_SERVER = 10163;
inline constexpr std::uint32_t IDS_DEPLOY_PORT = 10164;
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
// The special-character setting could not be stored.
inline constexpr std::uint32_t IDS_REPLACE_WRITE_FAILED = 10246;
// The server refused the quick-search installer without naming a reason.
inline constexpr std::uint32_t IDS_WEBSETUP_NO_REASON = 10247;
// An address the quick-search installer cannot carry ("%s" the address, "%s"
// one of the reasons below).
inline constexpr std::uint32_t IDS_WEBOFFICE_BAD_ADDRESS = 10248;
inline constexpr std::uint32_t IDS_WEBOFFICE_NO_HOST = 10250;
inline constexpr std::uint32_t IDS_WEBOFFICE_BAD_CHARACTER = 10251;  // "%s" the character
inline constexpr std::uint32_t IDS_WEBOFFICE_TOO_LONG = 10252;       // "%d" the longest length
inline constexpr std::uint32_t IDS_WEBOFFICE_BLANK = 10253;          // the blank, as named there
// A login that failed although the server runs: its administration token
// is missing ("%d" the port, "%s" the file), may not be read ("%d", "%s",
// "%s" the system's reason, "%s" the user), holds no token ("%d", "%s"), or
// was not accepted ("%d", "%s").
inline constexpr std::uint32_t IDS_LOGIN_TOKEN_MISSING = 10260;
inline constexpr std::uint32_t IDS_LOGIN_TOKEN_UNREADABLE = 10261;
inline constexpr std::uint32_t IDS_LOGIN_TOKEN_INVALID = 10262;
inline constexpr std::uint32_t IDS_LOGIN_TOKEN_REFUSED = 10263;
// Server messages beyond those kept to be shown ("%llu" how many).
inline constexpr std::uint32_t IDS_SERVER_ERRORS_DROPPED = 10264;

// Tray menus and the window's names by edition.
inline constexpr std::uint32_t IDR_TRAYMENU_EN = 129;
inline constexpr std::uint32_t IDR_TRAYMENU_DE = 130;
inline constexpr std::uint32_t ID_TRAY_SHOW = 32771;

// Texts of the dialogs whose templates carry them, one template per
// language: the German template's text at the id, the English one's at
// id + 10000.
inline constexpr std::uint32_t IDS_CONNECTING_TITLE = 10500;
inline constexpr std::uint32_t IDS_CONNECTING_WAIT = 10501;
inline constexpr std::uint32_t IDS_CONTACT_TITLE = 10502;
inline constexpr std::uint32_t IDS_CONNECTION_TITLE = 10503;
// Error dialog (templates 164 and 311).
inline constexpr std::uint32_t IDS_ERRDLG_TITLE = 10510;
inline constexpr std::uint32_t IDS_ERRDLG_CONTACT = 10511;
inline constexpr std::uint32_t IDS_ERRDLG_UPDATE_NOTE = 10512;
inline constexpr std::uint32_t IDS_ERRDLG_UPDATE_HINT = 10513;
inline constexpr std::uint32_t IDS_ERRDLG_UPDATE_BUTTON = 10514;
inline constexpr std::uint32_t IDS_ERRDLG_OK = 10515;
inline constexpr std::uint32_t IDS_ERRDLG_NAME = 10516;
inline constexpr std::uint32_t IDS_ERRDLG_PHONE = 10517;
inline constexpr std::uint32_t IDS_ERRDLG_EMAIL = 10518;
// Office-integration setup dialog (templates 400 and 401).
inline constexpr std::uint32_t IDS_WEBOFFICE_TITLE = 10520;
inline constexpr std::uint32_t IDS_WEBOFFICE_GROUP = 10521;
inline constexpr std::uint32_t IDS_WEBOFFICE_NOTE = 10522;
inline constexpr std::uint32_t IDS_WEBOFFICE_SERVER = 10523;
inline constexpr std::uint32_t IDS_WEBOFFICE_HINT = 10524;
inline constexpr std::uint32_t IDS_WEBOFFICE_CREATE = 10525;
inline constexpr std::uint32_t IDS_WEBOFFICE_CANCEL = 10526;
inline constexpr std::uint32_t IDS_WEBOFFICE_USER_GROUP = 10527;
inline constexpr std::uint32_t IDS_WEBOFFICE_USER_TEXT = 10528;
// Import dialogs (templates 325/326, 305/306, 309/310).
inline constexpr std::uint32_t IDS_IMPORT2003_TITLE = 10530;
inline constexpr std::uint32_t IDS_IMPORTCSV_TITLE = 10531;
inline constexpr std::uint32_t IDS_IMPORT2000_TITLE = 10532;
inline constexpr std::uint32_t IDS_IMPORT_FILE = 10533;
inline constexpr std::uint32_t IDS_IMPORT_BROWSE = 10534;
inline constexpr std::uint32_t IDS_IMPORT_OK = 10535;
inline constexpr std::uint32_t IDS_IMPORT_CANCEL = 10536;
inline constexpr std::uint32_t IDS_IMPORT2003_HINT = 10537;
inline constexpr std::uint32_t IDS_IMPORTCSV_HINT = 10538;
inline constexpr std::uint32_t IDS_IMPORTCSV_EXAMPLE = 10539;
inline constexpr std::uint32_t IDS_IMPORT2000_HINT = 10540;
inline constexpr std::uint32_t IDS_IMPORT_ALL_FILES = 10541;
// Import confirmation (templates 307 and 308).
inline constexpr std::uint32_t IDS_CONFIRM_TITLE = 10550;
inline constexpr std::uint32_t IDS_CONFIRM_QUESTION = 10551;
inline constexpr std::uint32_t IDS_CONFIRM_WORD = 10552;
inline constexpr std::uint32_t IDS_CONFIRM_CAT = 10553;
inline constexpr std::uint32_t IDS_CONFIRM_WORD2 = 10554;
inline constexpr std::uint32_t IDS_CONFIRM_CAT2 = 10555;
inline constexpr std::uint32_t IDS_CONFIRM_YES = 10556;
inline constexpr std::uint32_t IDS_CONFIRM_NO = 10557;

// IP check.
inline constexpr std::uint32_t IDS_IPCHECK_WAIT = 10315;
inline constexpr std::uint32_t IDS_IPCHECK_TITLE = 10316;
inline constexpr std::uint32_t IDS_IPCHECK_FAILED = 10317;

}  // namespace console
