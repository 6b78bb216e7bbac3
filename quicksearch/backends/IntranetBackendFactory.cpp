// The intranet build: the tool searches through the intranet pages.
#include "quicksearch/IntranetBackend.h"

std::unique_ptr<CSearchBackend> CreateSearchBackend(CSearchHost& host, const std::string& serverUrl) {
  return std::make_unique<CIntranetBackend>(host, serverUrl);
}

const char* SearchBackendName() { return "intranet"; }
