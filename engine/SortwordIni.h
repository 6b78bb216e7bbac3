#pragma once
// The rule file of the sort keys as it is delivered, compiled in for the
// programs that write it next to the programs that read it.
#include <string_view>

// The bytes of the delivered "Sortword.ini" (CR LF line ends).
std::string_view SortwordIniText();
