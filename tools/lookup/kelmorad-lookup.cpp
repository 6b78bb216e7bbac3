// kelmorad-lookup: a search in a dictionary file set, printed readable.
//
//   kelmorad-lookup --data FOLDER [--lang DE|EN] [-l PATTERN] [-m] [-n COUNT]
//                   [--down] [--start ID] [--static] [WORD]
//
// FOLDER holds the set (Kelmorad2012DE.* / Kelmorad2012EN.* and its key
// file). WORD is looked up exactly (the entries from it onwards); -l lists the
// entries whose search word contains PATTERN ("*" around it is allowed);
// -m runs the multi-word search of WORD. The page holds COUNT entries (20);
// --down with --start ID gives the page before the entry ID, --start alone the
// page after it. Texts are printed as UTF-8.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/EntryCoder.h"
#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --data FOLDER [--lang DE|EN] [-l PATTERN] [-m] [-n COUNT] [--down] [--start ID] "
               "[--static] [WORD]\n",
               program);
}

std::string Utf8(const std::string& text) { return platform::Cp1252ToUtf8(text); }

// The entry markup in the notation of the word lists: grammar "{gm}g" as
// "{m}", labels "{bGB}b" as "[GB]", like-pattern matches "{x...}x" as
// "*...*"; other span delimiters are dropped.
std::string Readable(const std::string& text) {
  std::string out;
  std::string closers;  // the open spans' letters, innermost last
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z';
    if (c == '{' && letter && text.find(std::string("}") + text[i + 1], i + 2) != std::string::npos) {
      const char kind = text[++i];
      closers += kind;
      out += kind == 'g' ? "{" : kind == 'b' ? "[" : kind == 'x' ? "*" : "";
    } else if (c == '}' && letter && !closers.empty() && closers.back() == text[i + 1]) {
      const char kind = text[++i];
      closers.pop_back();
      out += kind == 'g' ? "}" : kind == 'b' ? "]" : kind == 'x' ? "*" : "";
    } else {
      out += c;
    }
  }
  return Utf8(out);
}

std::string Child(CXmlDoc& doc, const char* name) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string();
}

// Prints a search reply: the suggestion, the like count and each entry with
// its headword, relation and translation lines.
int PrintReply(const CRVMediumMemory& engine, const std::string& reply) {
  CXmlDoc doc;
  if (!doc.SetDoc(reply) || !doc.FindElem("xml")) {
    std::fprintf(stderr, "no reply\n");
    return 1;
  }
  doc.ResetChildPos();
  if (doc.FindChildElem("system")) {
    std::fprintf(stderr, "error: %s (%s)\n", Utf8(doc.GetChildAttrib("error")).c_str(),
                 doc.GetChildAttrib("errorno").c_str());
    return 1;
  }
  doc.ResetChildPos();
  if (doc.FindChildElem("search") && doc.IntoElem()) {
    doc.ResetChildPos();
    if (doc.FindChildElem("noexactmatch") && doc.IntoElem()) {
      std::printf("No exact match. %s: %s %s (%s)\n", Utf8(Child(doc, "word")).c_str(),
                  Utf8(Child(doc, "desceng")).c_str(), Utf8(Child(doc, "baseword")).c_str(),
                  Utf8(Child(doc, "descger")).c_str());
      doc.OutOfElem();
    }
    const std::string count = Child(doc, "resultcount");
    const bool many = LeadingNumber(count, INT32_MAX, NumberRule::kAtol) > 200;
    if (!count.empty() && count != "0")
      std::printf("%s%s like-pattern matches\n", many ? "more than " : "", many ? "200" : count.c_str());
    doc.OutOfElem();
  }
  const CEntryCoder coder(engine.GetEntryCodeTable(), engine.GetContentCipher());
  std::string firstId, lastId;
  int shown = 0;
  doc.ResetChildPos();
  while (doc.FindChildElem("result") && doc.IntoElem()) {
    const std::string id = Child(doc, "id");
    const std::string relation = Child(doc, "relation");
    const std::string stored = Child(doc, "translation");
    doc.OutOfElem();
    std::string headword, translation;
    if (!coder.DecodeStoredText(stored, headword, translation)) {
      std::printf("%6s  (entry text does not decode)\n", id.c_str());
      continue;
    }
    if (firstId.empty()) firstId = id;
    lastId = id;
    ++shown;
    std::printf("%6s  %s%s%s\n", id.c_str(), Readable(headword).c_str(), relation.empty() ? "" : "  [",
                relation.empty() ? "" : (Utf8(relation) + "]").c_str());
    std::size_t start = 0;
    while (start <= translation.size()) {
      const std::size_t bar = translation.find('|', start);
      const std::string line = translation.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (!line.empty()) std::printf("          %s\n", Readable(line).c_str());
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  if (shown == 0) std::printf("no entries\n");
  else std::printf("(%d entries, ids %s to %s)\n", shown, firstId.c_str(), lastId.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, language = "DE", pattern, word, start, count = "20";
  bool multiWord = false, down = false, staticTables = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--data") ok = next(data);
    else if (arg == "--lang") ok = next(language);
    else if (arg == "-l") ok = next(pattern);
    else if (arg == "-n") ok = next(count);
    else if (arg == "--start") ok = next(start);
    else if (arg == "-m") multiWord = true;
    else if (arg == "--down") down = true;
    else if (arg == "--static") staticTables = true;
    else if (!arg.empty() && arg[0] == '-') ok = false;
    else word = arg;
    if (!ok) {
      Usage(argv[0]);
      return 2;
    }
  }
  if (data.empty() || (language != "DE" && language != "EN")) {
    Usage(argv[0]);
    return 2;
  }
  // The engine reads its trace switch from the registry; a run of this tool
  // never needs a trace.
  CRVMediumMemory engine;
  engine.SetProgramFolder(data);
  const std::string base = "Kelmorad2012" + language;
  if (!engine.Init("<xml><language id=\"" + language + "\" file=\"" + base + "\"" +
                   (staticTables ? "" : " nostaticdicts=\"1\"") + ">lookup</language></xml>")) {
    std::fprintf(stderr, "cannot load the set %s/%s: %s\n", data.c_str(), base.c_str(),
                 engine.HasErrors() ? Utf8(engine.GetFirstError()).c_str() : "missing or damaged files");
    return 1;
  }
  // Arguments arrive as UTF-8; the engine works in Windows-1252.
  const std::string typed = platform::Utf8To1252(word);
  std::string typedPattern = platform::Utf8To1252(pattern);
  while (!typedPattern.empty() && typedPattern.front() == '*') typedPattern.erase(0, 1);
  while (!typedPattern.empty() && typedPattern.back() == '*') typedPattern.pop_back();

  std::string request, reply;
  const std::string direction = down ? "down" : "up";
  if (multiWord) {
    request = "<xml><command type=\"searchmw\"><language>" + language + "</language><word>" + XmlEscape(typed) +
              "</word><direction>" + direction + "</direction><startid>" + XmlEscape(start) +
              "</startid><userstartid></userstartid><results>" + XmlEscape(count) +
              "</results><useddics>1</useddics></command></xml>";
    engine.SearchMW(request, reply, 0);
    if (reply.empty()) {
      std::fprintf(stderr, "the multi-word search is not available in this build\n");
      return 1;
    }
  } else {
    request = "<xml><command type=\"search\"><language>" + language + "</language><searchword>" +
              XmlEscape(GetSortKey(language, typed)) + "</searchword><origsearchword>" + XmlEscape(typed) +
              "</origsearchword><direction>" + direction + "</direction><likepattern>" +
              XmlEscape(GetSortKey(language, typedPattern)) + "</likepattern><origlikepattern>" +
              XmlEscape(typedPattern) + "</origlikepattern><startid>" + XmlEscape(start) +
              "</startid><userstartid></userstartid><results>" + XmlEscape(count) +
              "</results><useddics>1</useddics></command></xml>";
    engine.Search(request, reply, 0);
  }
  return PrintReply(engine, reply);
}
