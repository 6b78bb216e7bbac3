#pragma once
// The texts of the client's settings, user dictionary, add-ons and import
// dialogs: string-table entries (German at the id, English at id + 10000),
// the texts their dialog templates carry, and the rule that picks a text for
// a user-interface language. The client has German and English texts only:
// every language but "DE" reads the English ones, so a window never mixes
// languages.
#include <cstdint>
#include <string>
#include <string_view>

// String ids (German; English at + 10000).
namespace userdic_text {
inline constexpr std::uint32_t kConnectionLost = 10101;
inline constexpr std::uint32_t kLanguageGerman = 10160;
inline constexpr std::uint32_t kLanguageEnglish = 10161;
inline constexpr std::uint32_t kCsvFileName = 10170;
inline constexpr std::uint32_t kMailSubject = 10171;
inline constexpr std::uint32_t kMailBody = 10172;
inline constexpr std::uint32_t kMailFailed = 10173;      // one "%s": the file
inline constexpr std::uint32_t kTempExportFailed = 10174;  // one "%s": the file
inline constexpr std::uint32_t kUnsavedOnClose = 10214;
inline constexpr std::uint32_t kUnsavedOnCloseTitle = 10215;
inline constexpr std::uint32_t kMissingData = 10216;
inline constexpr std::uint32_t kMissingDataTitle = 10217;
inline constexpr std::uint32_t kConfirmImport = 10218;
inline constexpr std::uint32_t kReplaceQuestion = 10221;
inline constexpr std::uint32_t kReplaceQuestionTitle = 10222;
inline constexpr std::uint32_t kExportDone = 10225;
inline constexpr std::uint32_t kExportTitle = 10226;
inline constexpr std::uint32_t kExportFailed = 10227;
inline constexpr std::uint32_t kDeleteQuestion = 10228;
inline constexpr std::uint32_t kDeleteQuestionTitle = 10229;
inline constexpr std::uint32_t kApplyQuestion = 10230;
inline constexpr std::uint32_t kApplyQuestionTitle = 10231;
inline constexpr std::uint32_t kSelectFirst = 10232;
inline constexpr std::uint32_t kSelectFirstTitle = 10233;
inline constexpr std::uint32_t kInvalidLine = 10234;  // followed by the line
inline constexpr std::uint32_t kInvalidLineTitle = 10235;
inline constexpr std::uint32_t kFileNotFound = 10236;  // followed by the file name
inline constexpr std::uint32_t kErrorTitle = 10237;
inline constexpr std::uint32_t kInvalidFile = 10238;
inline constexpr std::uint32_t kSettingsTitle = 10249;
inline constexpr std::uint32_t kCancel = 10285;
inline constexpr std::uint32_t kReplaceSwitch = 10288;
inline constexpr std::uint32_t kReplaceNote = 10289;
inline constexpr std::uint32_t kCurrentLanguage = 10290;
inline constexpr std::uint32_t kQuickSearchHeading = 10291;
inline constexpr std::uint32_t kQuickSearchSwitch = 10292;
inline constexpr std::uint32_t kSpecialCharacters = 10293;
}  // namespace userdic_text

// The vendor's address for user dictionaries sent by mail (also named in the
// text kMailFailed).
#define KELMORAD_USERDIC_MAIL_ADDRESS "userdic@kelmorad.example"
inline constexpr const char* kUserDicMailAddress = KELMORAD_USERDIC_MAIL_ADDRESS;

// Adds these texts to the program's string table (platform/strings). The
// client calls it once at start-up; calling it again does no harm.
void RegisterUserDicTexts();

// The text of the German id `id` for `language`: the German text for "DE",
// the English one (id + 10000) for every other language.
std::string UserDicText(std::uint32_t id, std::string_view language);

// The part of a "German|English" text for `language` (as CLanguageSupport
// selects it: the first part for "DE", the second otherwise), without
// touching the stored language setting.
std::string LanguagePart(std::string_view text, std::string_view language);

// `text` with its first "%s" replaced by `value` (the texts are never used
// as printf formats).
std::string FillPlaceholder(std::string_view text, std::string_view value);

// The text a dialog template gives control `controlId` (0: the window title);
// empty when the template gives none. Templates: imports 1004/1003 (2003-2012),
// 1005/1000 (CSV), 1001/1002 (97/2000), confirmation 307, user dictionary 168,
// add-ons 178/185, settings 146 and 1008 (German / English where there are
// two). Buttons carry the names of their bitmaps.
std::string TemplateText(int templateId, int controlId);

// The confirmation list's column titles (0-3) for `language`: German for
// "DE" and for no language, English otherwise.
std::string ConfirmColumnTitle(int column, std::string_view language);
