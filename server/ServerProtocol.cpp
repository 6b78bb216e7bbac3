/*
 * Builds the server's outgoing XML messages by joining strings and picks two things out of raw
 * requests: the session text and the head of the command. Names and error texts pass through
 * XmlEscape or HexEncode on their way into a message, while fixed texts, the switch type and the
 * session go in as they are. SessionTextOf prepares the session that BuildConfirmation later puts
 * into its reply. The functions keep no state between calls, so their order matters only through
 * the values handed on.
 */
#include "server/ServerProtocol.h"

#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

namespace {

std::string SwitchElements(const CFeatureSwitches& switches) {
  return std::string("<system type=\"userdict\" enabled=\"") + SwitchText(switches.userDic) +
         "\"></system><system type=\"macros\" enabled=\"" + SwitchText(switches.macros) +
         "\"></system><system type=\"book\" enabled=\"" + SwitchText(switches.book) + "\"></system>";
}

// Hex digits can't contain quotes or angle brackets, so these attributes need no XmlEscape.
std::string ContactElement(const CSysAdminInfo& admin) {
  return "<sa name=\"" + HexEncode(admin.name) + "\" email=\"" + HexEncode(admin.email) + "\" phone=\"" +
         HexEncode(admin.phone) + "\"></sa>";
}

// One string carries the German and the English wording, split by a bar. The umlaut is a single
// byte, not UTF-8. The text goes into an attribute unescaped, so it must stay free of quotes,
// ampersands and angle brackets.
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

// The type is not escaped here: pass only fixed names.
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
  // On success the number and text are ignored, and the confirmation element carries no
  // attributes.
  if (!success) {
    reply += " error=\"" + XmlEscape(errorText) + "\" errorno=\"" + std::to_string(errorNo) + "\"";
  }
  // The session is already escaped by SessionTextOf; escaping it again here would alter what the
  // peer gets back.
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
  // A session that is opened but never closed counts as none.
  if (close == std::string_view::npos) return std::string();
  // The console sends a plain number; whatever else arrives is echoed as
  // text, never as markup.
  return XmlEscape(XmlUnescape(request.substr(from, close - from)));
}

std::string ReadRequestHead(std::string_view request, CXmlDoc& head) {
  constexpr std::string_view kTag = "<command";
  // The search for the tag's end stays in this window too, so a start tag running past it yields
  // an empty type.
  const std::string_view start = request.substr(0, kRequestHeadBytes);
  for (std::size_t at = start.find(kTag); at != std::string_view::npos; at = start.find(kTag, at + 1)) {
    const std::size_t after = at + kTag.size();
    if (after >= start.size()) break;
    const char next = start[after];
    // Passes over longer names that merely begin alike, such as "commands".
    if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' && next != '\n') continue;
    // The ">" that ends the tag: the first one outside double quotes.
    bool quoted = false;
    std::size_t end = std::string_view::npos;
    // A value such as type="a>b" therefore doesn't end the tag early.
    for (std::size_t p = after; p < start.size() && end == std::string_view::npos; ++p) {
      if (start[p] == '"') {
        quoted = !quoted;
      } else if (start[p] == '>' && !quoted) {
        end = p;
      }
    }
    if (end == std::string_view::npos) break;
    // The text up to there, closed again: a few hundred bytes to parse.
    std::string text(start.substr(0, end + 1));
    // A tag ending in a slash has closed itself; a second closing tag would unbalance the text.
    if (start[end - 1] != '/') text += "</command>";
    text += "</xml>";
    if (!head.SetDoc(std::move(text)) || !head.FindElem("xml") || !head.FindChildElem("command")) break;
    return head.GetChildAttrib("type");
  }
  // Every break arrives here, so a rejected head isn't left in place for the caller.
  head.SetDoc();
  return std::string();
}
