#pragma once
// Helpers of the search tests: building search commands and reading replies.
#include <string>
#include <vector>

class CRVMediumMemory;

namespace search_test {

// The children of a search command; empty fields are left out of it.
struct Request {
  std::string searchWord;      // sort key
  std::string typedWord;       // origsearchword
  std::string direction = "up";
  std::string startId;
  std::string likePattern;     // sort key
  std::string typedPattern;    // origlikepattern
  std::string results = "100";
  std::string usedDics;
  std::string userXml;         // a whole "<user>...</user>" element, placed first
};

std::string BuildRequest(const Request& request);

struct Result {
  std::string id, status, searchWord, relation, translation;
};

struct Reply {
  bool parsed = false;
  std::string language, direction, resultCount;
  bool suggestion = false;
  std::string word, baseWord, descGerman, descEnglish;
  std::vector<Result> results;
};

Reply ParseReply(const std::string& text);

// The search words of a reply's results, in order.
std::vector<std::string> SearchWords(const Reply& reply);

// Runs the command on the engine and parses the reply.
Reply RunSearch(CRVMediumMemory& engine, const Request& request);

}  // namespace search_test
