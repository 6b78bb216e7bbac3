// The build the desktop client carries: the tool searches through the accessor.
#include "quicksearch/AccessorBackend.h"

std::unique_ptr<CSearchBackend> CreateSearchBackend(CSearchHost& host, const std::string&) {
  return std::make_unique<CAccessorBackend>(host);
}

const char* SearchBackendName() { return "accessor"; }
