#include "server/ServerProtocol.h"

#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

namespace {

std::string SwitchElements(const CFeatureSwitches& switches) {
  return std::string("<system type=\"userdict\" enabled=\"") + SwitchText(switches.userDic) +
         "\"></system><system type=\"macros\" enabled=\"" + SwitchText(switches.macros) +
         "\"></system><system type=\"book\" enabled=\"" + SwitchText(switches.book) + "\"></system>";
}

std::string ContactElement(const CSysAdminInfo& admin) {
  return "<sa name=\"" + HexEncode(admin.name) + "\" email=\"" + HexEncode(admin.email) + "\" phone=\"" +
         HexEncode(admin.phone) + "\"></sa>";
}

constexpr const char* kUserDicOffText = "Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled";

}  // namespace

std::string BuildLoginReply(const std::string& fullAppName, const std::string& dicNames,
                            const CSysAdminInfo& admin, const CFeatureSwitches& switches) {
  return "<xml><system type=\"login\"><appname>" + XmlEscape(fullAppName) + "</appname><dicname>" +
         XmlEscape(dicNames) + "</dicname>" + ContactElement(admin) + "</system>" + SwitchElements(switches) +
         "</xml>";
}

std::string BuildSysLoginReply(const std::string& fullAppName, const std::string& appName,
                               const std::string& dicNames, const CSysAdminInfo& admin,
                               const CFeatureSwitches& switches) {
  return "<xml><system type=\"syslogin\"><fullappname>" + XmlEscape(fullAppName) + "</fullappname><appname>" +
         XmlEscape(appName) + "</appname><dicname>" + XmlEscape(dicNames) + "</dicname>" +
         ContactElement(admin) + "</system>" + SwitchElements(switches) + "</xml>";
}

std::string BuildSwitchPush(std::string_view type, std::uint32_t value) {
  return "<xml><system type=\"" + std::string(type) + "\" enabled=\"" + SwitchText(value) + "\"></system></xml>";
}

std::string BuildShutdownNotice() { return "<xml><system type=\"servershutdown\"></system></xml>"; }

std::string BuildErrorNotice(std::string_view text) {
  return "<xml><system type=\"error\">" + HexEncode(text) + "</system></xml>";
}

std::string BuildUserDicOffReply() {
  return std::string("<xml><system type=\"error\" error=\"") + kUserDicOffText +
         "\" errorno=\"-3\"></system></xml>";
}

std::string BuildUserChangesOffReply() {
  return std::string("<xml><system type=\"userchanges\" error=\"") + kUserDicOffText +
         "\" errorno=\"-3\"></system></xml>";
}

std::string BuildConfirmation(std::string_view session, bool success, int errorNo, std::string_view errorText) {
  std::string reply = "<xml><confirmation";
  if (!success) {
    reply += " error=\"" + XmlEscape(errorText) + "\" errorno=\"" + std::to_string(errorNo) + "\"";
  }
  reply += "></confirmation><session>" + std::string(session) + "</session></xml>";
  return reply;
}

std::string SessionTextOf(std::string_view request) {
  constexpr std::string_view kOpen = "<session>";
  constexpr std::string_view kClose = "</session>";
  const std::size_t open = request.find(kOpen);
  if (open == std::string_view::npos) return std::string();
  const std::size_t from = open + kOpen.size();
  const std::size_t close = request.find(kClose, from);
  if (close == std::string_view::npos) return std::string();
  // The console sends a plain number; whatever else arrives is echoed as
  // text, never as markup.
  return XmlEscape(XmlUnescape(request.substr(from, close - from)));
}
