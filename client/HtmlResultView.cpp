#include "client/HtmlResultView.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <climits>

#include "client/DisplayText.h"
#include "foundation/PrintfFormat.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

std::string LoadTemplate() {
  QFile file(QStringLiteral(":/kelmorad/tableview.htm"));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsLinkRelation(const CResultRecord& r) {
  return (r.relation.find("Abk") != std::string::npos && r.relation.find("abb") != std::string::npos) ||
         r.id == kNoExactMatchId;
}

// The back or forward part of a links table. The link holds its picture
// alone: a line break inside it would show as an underlined blank.
std::string NavigationPart(bool enabled, const char* command, const char* image, const std::string& exe) {
  if (enabled) {
    return FormatPrintf("     <a href=\"event:%s\"><img src=\"res://%s/GIF/%s%s.gif\" border=\"0\"></a>\r\n", command,
                        exe, image, "");
  }
  return FormatPrintf("       <img src=\"res://%s/GIF/%s%s.gif\" border=\"0\">\r\n", exe, image, "_disabled");
}

}  // namespace

const std::string& HtmlPageTemplate() {
  static const std::string text = LoadTemplate();
  return text;
}

std::string ComposeHtmlPage(std::string_view body) {
  const std::string& page = HtmlPageTemplate();
  const std::size_t open = page.find("<body");
  const std::size_t openEnd = open == std::string::npos ? open : page.find('>', open);
  const std::size_t close = page.rfind("</body>");
  if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) {
    return "<html><body>" + std::string(body) + "</body></html>";
  }
  std::string out = page.substr(0, openEnd + 1);
  out += "\r\n";
  out += body;
  out += page.substr(close);
  return out;
}

void CHtmlPageBuilder::Build(const CResultList& list, const CPageSettings& settings, const Options& options,
                             CResultPaging& paging) {
  paging.StartPage();
  m_links.clear();
  m_rows = 0;
  m_rowsHtml.clear();
  m_firstRowStyle = true;
  m_dictLanguage = settings.dictLanguage;
  m_resultCount = settings.resultCount;
  m_uiLanguage = options.uiLanguage;
  // A page always has room for one row, so paging moves on whatever the count.
  m_limit = std::max(1, settings.resultCount - 10);
  if (list.Empty()) {
    m_body = kHtmlNoResults;
    return;
  }
  const int width = (options.areaWidth - 100) / 2;
  std::string table = FormatPrintf(
      "<table align=\"center\" width=\"100%%\" border=\"0\" class=\"outer\" style=\"table-layout:fixed\" "
      "cellpadding=\"2\" cellspacing=\"0\">\r\n<tr>\r\n\t<th width=\"%d\" align=\"center\">%s</td>\r\n\t<th "
      "width=\"20\">&nbsp;</td>\r\n\t<th width=\"%d\" align=\"center\">%s</td>\r\n</tr>\r\n",
      width, SourceLanguageName(settings.dictLanguage, options.uiLanguage), width,
      TargetLanguageName(settings.dictLanguage, options.uiLanguage));
  m_rowsHtml.reserve(32768);
  paging.WalkPage(list, settings, *this);
  table += m_rowsHtml;
  table += "</table>\r\n";

  const std::string exe = XmlEscape(options.exeName);
  const std::string links = FormatPrintf(
      "<table align=\"center\" width=\"100%%\" border=\"0\" class=\"links\" style=\"table-layout:fixed\" "
      "cellpadding=\"2\" cellspacing=\"0\">\r\n<tr>\r\n\t<td width=\"%d\" class=\"links\" align=\"left\">%s</td>\r\n\t"
      "<td width=\"20\" class=\"links\">&nbsp;</td>\r\n\t<td width=\"%d\" class=\"links\" "
      "align=\"right\">%s</td>\r\n</tr>\r\n</table>\r\n",
      width, NavigationPart(paging.PrevPageFlag(), "back", "back", exe), width,
      NavigationPart(paging.NextPageFlag(), "forward", "forward", exe));
  m_body = links + table + links;
}

bool CHtmlPageBuilder::PlaceRecord(const CResultRecord& r) {
  if (m_rows >= m_limit) return false;
  ++m_rows;
  if (IsDescriptionId(r.id)) {
    m_rowsHtml += FormatPrintf(
        "<tr class=\"description\">\r\n<td colspan=\"3\"><br><span class=\"description\">%s</span><br></td>\r\n"
        "</tr>\r\n",
        XmlEscape(SelectLanguagePart(r.word, m_uiLanguage)));
    return true;
  }
  std::string word = r.word;
  ConvertMarkersToHtml(word);
  const bool link = IsLinkRelation(r);
  const std::string relation =
      r.relation.empty() ? std::string() : "<span class=\"relation\">" + XmlEscape(r.relation) + "</span><br>";
  std::string lines;
  std::size_t from = 0;
  while (from <= r.translation.size()) {
    const std::size_t bar = r.translation.find('|', from);
    std::string line = r.translation.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    if (line.empty()) break;
    std::string shown = line;
    ConvertMarkersToHtml(shown);
    if (link) {
      m_links.emplace_back(m_dictLanguage, line, "", "up", "0", "", m_resultCount, REQUEST_LINK);
      lines += FormatPrintf("<a href=\"event:link%d\">", static_cast<int>(m_links.size() - 1));
      lines += shown;
      lines += "</a><br>";
    } else {
      lines += shown;
      lines += "<br>";
    }
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  const bool user = IsUserEntryId(r.id);
  m_rowsHtml += FormatPrintf(
      "<tr class=\"%s\">\r\n<td>%s%s%s</td>\r\n<td>&nbsp;</td>\r\n<td>%s%s</td>\r\n</tr>\r\n",
      m_firstRowStyle ? "firstRow" : "secondRow", user ? "<span class=\"userword\">" : "", word,
      user ? "</span>" : "", relation, lines);
  m_firstRowStyle = !m_firstRowStyle;
  return true;
}

CEventLink ParseEventLink(std::string_view url, std::size_t linkCount) {
  CEventLink result;
  if (url.substr(0, 6) != "event:") return result;
  std::string command(url.substr(6));
  ReplaceAll(command, "%20", " ");
  if (command == "back") {
    result.kind = CEventLink::BACK;
  } else if (command == "forward") {
    result.kind = CEventLink::FORWARD;
  } else if (command.compare(0, 4, "link") == 0) {
    std::size_t i = 4;
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    long long n = 0;
    std::size_t digits = 0;
    for (; i < command.size() && command[i] >= '0' && command[i] <= '9' && digits < 12; ++i, ++digits) {
      n = n * 10 + (command[i] - '0');
    }
    if (digits > 0 && n < static_cast<long long>(linkCount)) {
      result.kind = CEventLink::LINK;
      result.index = static_cast<int>(n);
    }
  }
  return result;
}
