#pragma once
// The messages the dictionary server composes itself, byte for byte as its
// peers (the accessor's network backend and the administration console)
// read them. Every message is one XML text without whitespace between the
// elements; the transport adds the terminating NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CXmlDoc;

// The three feature switches as the server keeps them (0 = off, any other
// number = on).
struct CFeatureSwitches {
  std::uint32_t userDic = 1;
  std::uint32_t macros = 1;
  std::uint32_t book = 1;
};

// The administrator contact, plain texts (they travel hex-coded).
struct CSysAdminInfo {
  std::string name;
  std::string email;
  std::string phone;
};

// The "enabled" value of a switch on the wire: "1" for any non-zero number.
inline const char* SwitchText(std::uint32_t value) { return value != 0 ? "1" : "0"; }

// The reply to "login": the full application name, the dictionary names, the
// hex-coded contact and the three switches (as 0 or 1). Names are escaped.
std::string BuildLoginReply(const std::string& fullAppName, const std::string& dicNames,
                            const CSysAdminInfo& admin, const CFeatureSwitches& switches);

// The reply to "syslogin": full and short application name, dictionary names,
// hex-coded contact and the three switches (as 0 or 1).
std::string BuildSysLoginReply(const std::string& fullAppName, const std::string& appName,
                               const std::string& dicNames, const CSysAdminInfo& admin,
                               const CFeatureSwitches& switches);

// One switch push; `type` is "userdict", "macros" or "book".
std::string BuildSwitchPush(std::string_view type, std::uint32_t value);

// "<xml><system type="servershutdown"></system></xml>".
std::string BuildShutdownNotice();

// The error notice for administrators: `text` hex-coded as element data.
std::string BuildErrorNotice(std::string_view text);

// The answer to getuserwords while the user dictionary is switched off.
std::string BuildUserDicOffReply();

// The answer to changeuserwords while the user dictionary is switched off: the
// same text and number in the form the peers expect after a change request.
std::string BuildUserChangesOffReply();

// The confirmation of a numbered administrator task; `session` is the request
// number as SessionTextOf found it.
std::string BuildConfirmation(std::string_view session, bool success, int errorNo, std::string_view errorText);

// The request number of a raw request text: the text between the first
// "<session>" and the following "</session>", empty when there is none. It is
// normalised so that it can only ever be element text in the reply.
std::string SessionTextOf(std::string_view request);

// Requests name their command first: "<xml>", maybe "<session>N</session>",
// then "<command type=...>". Reads `request` only as far as the end of the
// command's start tag, which must begin within its first kRequestHeadBytes
// bytes, into `head` (positioned on the command as its current child, so
// that GetChildAttrib reads the command's attributes), however long the
// rest is. Returns the command's type; empty when there is no such tag.
inline constexpr std::size_t kRequestHeadBytes = 4096;
std::string ReadRequestHead(std::string_view request, CXmlDoc& head);
