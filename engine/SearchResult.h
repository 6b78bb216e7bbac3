#pragma once
// One decoded result of a search, as the search with split parameters hands
// its results back (the caller owns the list). Dictionary entries have the
// status 0 and their index position as id; the base-form note has the id
// "9999999".
#include <string>

struct CSearchResultRecord {
  std::string id;           // decimal position, or the user entry's id
  int status = 0;
  std::string headword;     // decoded, with the entry's markup
  std::string searchWord;   // the sort key
  std::string category;     // the category text (relation)
  std::string translation;  // decoded; lines separated by "|"
};
