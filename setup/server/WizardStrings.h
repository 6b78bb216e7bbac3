#pragma once
// The texts of the server setup's wizard by id: German at the id, English at
// id + 10000. Every page control whose id lies in 11000..12999 shows the text
// of its own id; the others are named here. RegisterSetupStrings registers
// them together with the installer's texts.
#include <cstdint>
#include <string>

inline constexpr std::uint32_t IDS_SHEET_CAPTION = 10000;
inline constexpr std::uint32_t IDS_SWITCH_LANGUAGE_TIP = 10001;
inline constexpr std::uint32_t IDS_BUTTON_NEXT = 10002;
inline constexpr std::uint32_t IDS_BUTTON_BACK = 10003;
inline constexpr std::uint32_t IDS_BUTTON_CANCEL = 10004;
inline constexpr std::uint32_t IDS_BUTTON_HELP = 10005;
inline constexpr std::uint32_t IDS_PAGE_LABEL = 10006;
inline constexpr std::uint32_t IDS_PAGE_OF_LABEL = 10007;
inline constexpr std::uint32_t IDS_BUTTON_FINISH = 10008;
inline constexpr std::uint32_t IDS_REQUIREMENTS_BASE = 10259;  // + edition: 10260 ... 10262
inline constexpr std::uint32_t IDS_IPCHECK_WAIT = 10315;
inline constexpr std::uint32_t IDS_IPCHECK_CAPTION = 10316;
inline constexpr std::uint32_t IDS_IPCHECK_FAILED = 10317;
inline constexpr std::uint32_t IDS_INTRANET_SUCCESS = 10318;  // %s the server
inline constexpr std::uint32_t IDS_CANCEL_QUESTION = 10502;
inline constexpr std::uint32_t IDS_CANCEL_CAPTION = 10503;
inline constexpr std::uint32_t IDS_NO_WEB_SITE = 10514;
inline constexpr std::uint32_t IDS_CONTACT_MISSING = 10519;
inline constexpr std::uint32_t IDS_CONTACT_MISSING_CAPTION = 10520;
inline constexpr std::uint32_t IDS_VDIR_NOT_CREATED = 10528;
inline constexpr std::uint32_t IDS_NO_INSTALLATION_DATA = 10541;  // %s the medium's setup.ini
inline constexpr std::uint32_t IDS_TARGET_MISSING = 10542;
inline constexpr std::uint32_t IDS_ADDRESS_INVALID = 10560;
inline constexpr std::uint32_t IDS_ADDRESS_INVALID_CAPTION = 10561;
// The finished page after a failure: with the log's path (%s), or without a log.
inline constexpr std::uint32_t IDS_FINISHED_FAILURE_LOG = 10552;
inline constexpr std::uint32_t IDS_FINISHED_FAILURE_NO_LOG = 10553;
// %s: install.log, in whose place stands a link or other non-file.
inline constexpr std::uint32_t IDS_FINISHED_FAILURE_LOG_REFUSED = 10554;
// Added to the failure text when the failed run left the uninstaller (%s).
inline constexpr std::uint32_t IDS_FINISHED_FAILURE_UNINSTALLER = 10555;
inline constexpr std::uint32_t IDS_CLIENT_SETUP_NOTE_CAPTION = 10600;
inline constexpr std::uint32_t IDS_CLIENT_SETUP_NOTE = 10601;  // %s the server folder

// Page texts (the controls of the same id show them).
inline constexpr std::uint32_t IDS_WELCOME_ADVICE = 11100;
inline constexpr std::uint32_t IDS_WELCOME_LEGAL = 11101;
inline constexpr std::uint32_t IDS_AGREEMENT = 11300;
inline constexpr std::uint32_t IDS_AGREE = 11301;
inline constexpr std::uint32_t IDS_DESTINATION_TEXT = 11400;
inline constexpr std::uint32_t IDS_DESTINATION_GROUP = 11401;
inline constexpr std::uint32_t IDS_DESTINATION_LABEL = 11402;
inline constexpr std::uint32_t IDS_BROWSE = 11403;
inline constexpr std::uint32_t IDS_START_TEXT = 11500;
inline constexpr std::uint32_t IDS_PROGRESS_TEXT = 11600;
inline constexpr std::uint32_t IDS_PROGRESS_GROUP = 11601;
inline constexpr std::uint32_t IDS_PROGRESS_STATUS = 11602;
inline constexpr std::uint32_t IDS_PROGRESS_STEP = 11603;
inline constexpr std::uint32_t IDS_WEBDIR_TEXT = 11800;
inline constexpr std::uint32_t IDS_WEBDIR_GROUP = 11801;
inline constexpr std::uint32_t IDS_WEBDIR_LABEL = 11802;
inline constexpr std::uint32_t IDS_WEBDIR_ADDRESS_LABEL = 11803;
inline constexpr std::uint32_t IDS_WEBDIR_ADDRESS_GROUP = 11804;
inline constexpr std::uint32_t IDS_IPCONFIG_TEXT = 11900;
inline constexpr std::uint32_t IDS_IPCONFIG_GROUP = 11901;
inline constexpr std::uint32_t IDS_IPCONFIG_ADDRESS = 11902;
inline constexpr std::uint32_t IDS_IPCONFIG_PORT = 11903;
inline constexpr std::uint32_t IDS_FINISHED_SUCCESS = 12000;
inline constexpr std::uint32_t IDS_FINISHED_FAILURE = 12001;
inline constexpr std::uint32_t IDS_FINISHED_INTRANET = 12002;
inline constexpr std::uint32_t IDS_FINISHED_START = 12003;
inline constexpr std::uint32_t IDS_USERDATA_TEXT = 12100;
inline constexpr std::uint32_t IDS_USERDATA_NAME = 12101;
inline constexpr std::uint32_t IDS_USERDATA_EMAIL = 12102;
inline constexpr std::uint32_t IDS_USERDATA_PHONE = 12103;
inline constexpr std::uint32_t IDS_UPDATE_TEXT = 12300;

// The licence agreement built into the program (German, made of its fixed
// paragraphs), which the licence page shows until the language is switched.
std::string BuiltInAgreementText();

// Adds the wizard's texts to the process's string table.
void RegisterWizardStrings();
