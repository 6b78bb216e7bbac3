/*
 * Turns a Request into the XML of a search command and the engine's answer back into a Reply, so
 * the search tests can compare plain fields. RunSearch joins the steps: BuildRequest, the engine's
 * Search, then ParseReply. Missing elements read as empty texts; only the parsed flag tells a
 * reply without results from an unusable one.
 */
#include "engine/tests/search_support.h"

#include "engine/RVMediumMemory.h"
#include "foundation/XmlDoc.h"

namespace search_test {
namespace {

// An empty value writes no element at all, so a test can leave a child out by clearing its field.
void AddChild(std::string& out, const char* name, const std::string& value) {
  if (value.empty()) return;
  out += std::string("<") + name + ">" + XmlEscape(value) + "</" + name + ">\n";
}

std::string Child(CXmlDoc& doc, const char* name) {
  // Starting again from the first child makes the reads independent of the order of the elements.
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string();
}

}  // namespace

std::string BuildRequest(const Request& r) {
  // userXml goes in unescaped because it is a whole element, not a text.
  std::string out = "<xml>" + r.userXml + "<command type=\"search\">";
  AddChild(out, "language", "DE");
  AddChild(out, "searchword", r.searchWord);
  AddChild(out, "origsearchword", r.typedWord);
  AddChild(out, "direction", r.direction);
  AddChild(out, "likepattern", r.likePattern);
  AddChild(out, "origlikepattern", r.typedPattern);
  AddChild(out, "startid", r.startId);
  AddChild(out, "results", r.results);
  AddChild(out, "useddics", r.usedDics);
  return out + "</command></xml>";
}

Reply ParseReply(const std::string& text) {
  Reply reply;
  CXmlDoc doc;
  if (!doc.SetDoc(text) || !doc.FindElem("xml")) return reply;
  doc.ResetChildPos();
  // An error reply such as kFailedReply has no search element and ends here with parsed still
  // false.
  if (!doc.FindChildElem("search") || !doc.IntoElem()) return reply;
  reply.parsed = true;
  reply.language = Child(doc, "language");
  reply.direction = Child(doc, "direction");
  reply.resultCount = Child(doc, "resultcount");
  doc.ResetChildPos();
  if (doc.FindChildElem("noexactmatch") && doc.IntoElem()) {
    reply.suggestion = true;
    reply.word = Child(doc, "word");
    reply.baseWord = Child(doc, "baseword");
    reply.descGerman = Child(doc, "descger");
    reply.descEnglish = Child(doc, "desceng");
    doc.OutOfElem();
  }
  doc.OutOfElem();
  // There must be no reset in this loop: each search goes on behind the result just left, and a
  // reset would find the first one again.
  while (doc.FindChildElem("result") && doc.IntoElem()) {
    Result r;
    r.id = Child(doc, "id");
    r.status = Child(doc, "status");
    r.searchWord = Child(doc, "searchword");
    r.relation = Child(doc, "relation");
    r.translation = Child(doc, "translation");
    reply.results.push_back(r);
    doc.OutOfElem();
  }
  return reply;
}

std::vector<std::string> SearchWords(const Reply& reply) {
  std::vector<std::string> words;
  for (const Result& r : reply.results) words.push_back(r.searchWord);
  return words;
}

Reply RunSearch(CRVMediumMemory& engine, const Request& request) {
  std::string text;
  engine.Search(BuildRequest(request), text, 0);
  return ParseReply(text);
}

}  // namespace search_test
