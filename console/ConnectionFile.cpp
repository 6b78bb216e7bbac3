#include "console/ConnectionFile.h"

#include <sys/stat.h>

#include <chrono>
#include <utility>
#include <vector>

#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"

namespace {

constexpr std::chrono::milliseconds kLockWait{5000};

bool IsNameChar(char c) {
  return c != '>' && c != '/' && c != '=' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '"' && c != '\'';
}

// Where the connection tag's start tag lies in a document text.
struct TagPlace {
  std::size_t begin = 0;  // its "<"
  std::size_t end = 0;    // one past its ">"
  bool selfClosing = false;
};

// Walks the markup of `text` far enough to find the start tag of the first
// `type` element inside the first `connection` child of the root `xml`.
// False when the markup is broken before that point or there is no such tag.
bool FindConnectionTag(std::string_view text, TagPlace& place) {
  std::vector<std::string_view> open;  // names of the open elements
  bool seenRoot = false;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    // Comments, CDATA sections, processing instructions and declarations
    // hold no elements.
    static constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    bool skipped = false;
    for (const auto& [opener, closer] : kSkipped) {
      if (!rest.starts_with(opener)) continue;
      const std::size_t close = text.find(closer, at + opener.size());
      if (close == std::string_view::npos) return false;
      at = close + closer.size();
      skipped = true;
      break;
    }
    if (skipped) continue;
    const bool isEnd = rest.starts_with("</");
    std::size_t p = at + (isEnd ? 2 : 1);
    const std::size_t nameBegin = p;
    while (p < text.size() && IsNameChar(text[p])) ++p;
    const std::string_view name = text.substr(nameBegin, p - nameBegin);
    if (name.empty()) return false;
    // The end of the tag, with ">" inside quoted attribute values skipped.
    char quote = 0;
    while (p < text.size() && (quote != 0 || text[p] != '>')) {
      if (quote != 0) {
        if (text[p] == quote) quote = 0;
      } else if (text[p] == '"' || text[p] == '\'') {
        quote = text[p];
      }
      ++p;
    }
    if (p >= text.size()) return false;
    const std::size_t tagEnd = p + 1;
    if (isEnd) {
      if (open.empty() || open.back() != name) return false;
      // The first connection element ended without the tag (readers look at
      // the first one only), or the root ended.
      if (open.size() == 1 || (open.size() == 2 && name == "connection")) return false;
      open.pop_back();
    } else {
      const bool selfClosing = text[p - 1] == '/';
      if (open.empty()) {
        if (seenRoot || name != "xml") return false;
        seenRoot = true;
      } else if (open.size() == 1 && name == "connection") {
        if (selfClosing) return false;  // an empty first connection element
      } else if (open.size() == 2 && open[1] == "connection" && name == "type") {
        place = {at, tagEnd, selfClosing};
        return true;
      }
      if (!selfClosing) open.push_back(name);
    }
    at = tagEnd;
  }
  return false;
}

}  // namespace

CConnectionTag ReadConnectionTag(std::string_view text) {
  CConnectionTag tag;
  CXmlDoc doc;
  if (!doc.SetDoc(std::string(text)) || !doc.FindElem("xml") || !doc.FindChildElem("connection") || !doc.IntoElem()) {
    return tag;
  }
  doc.ResetChildPos();
  if (!doc.FindChildElem("type")) return tag;
  tag.found = true;
  tag.port = doc.GetChildAttrib("port");
  tag.server = doc.GetChildAttrib("server");
  return tag;
}

int FindConfiguredPort(std::string_view text, int defaultPort) {
  constexpr std::string_view kAttribute = "port=\"";
  const std::size_t at = text.find(kAttribute);
  if (at == std::string_view::npos) return defaultPort;
  int port = 0;
  for (std::size_t p = at + kAttribute.size(), digits = 0; p < text.size() && digits < 9; ++p, ++digits) {
    if (text[p] < '0' || text[p] > '9') break;
    port = port * 10 + (text[p] - '0');
  }
  return port;
}

bool RewriteConnectionTag(std::string_view text, std::string_view port, std::string_view server, std::string& out) {
  out.clear();
  // Only a document every reader takes is changed.
  CXmlDoc doc;
  if (!doc.SetDoc(std::string(text)) || !doc.FindElem("xml")) return false;
  TagPlace place;
  if (!FindConnectionTag(text, place)) return false;
  std::string tag = "<type port=\"" + XmlEscape(port) + "\" server=\"" + XmlEscape(server) + "\"";
  tag += place.selfClosing ? "/>" : ">";
  std::string rewritten;
  rewritten.reserve(text.size() + tag.size());
  rewritten.append(text.substr(0, place.begin));
  rewritten.append(tag);
  rewritten.append(text.substr(place.end));
  // The result must read back as written.
  const CConnectionTag check = ReadConnectionTag(rewritten);
  if (!check.found || check.port != port || check.server != server) return false;
  out = std::move(rewritten);
  return true;
}

bool RewriteConnectionFile(const std::filesystem::path& file, std::string_view port, std::string_view server,
                           bool emptyIsNothing, std::string& reason) {
  reason.clear();
  platform::FileLock lock(file, kLockWait);
  if (!lock.Locked()) {
    reason = file.string() + " is being written by another program";
    return false;
  }
  std::string text;
  struct stat info {};
  const bool exists = ::stat(file.c_str(), &info) == 0;
  if (!exists || !platform::ReadWholeFile(file, text)) {
    if (emptyIsNothing && !exists) return true;
    reason = file.string() + " cannot be read";
    return false;
  }
  if (text.empty() && emptyIsNothing) return true;
  std::string rewritten;
  if (!RewriteConnectionTag(text, port, server, rewritten)) {
    reason = file.string() + " holds no readable connection tag";
    return false;
  }
  platform::AtomicWriteOptions options;
  options.mode = static_cast<int>(info.st_mode & 07777);
  reason = platform::WriteFileAtomically(file, rewritten, options);
  return reason.empty();
}
