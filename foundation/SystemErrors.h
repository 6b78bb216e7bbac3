#pragma once
// The texts of the system's error codes (errno) in the interface languages,
// for messages that name why a file could not be read or written: the
// system itself speaks only English here.
#include <string>
#include <string_view>

// The text of `error` in `language` ("EN" English, "FR" French, any other
// German), Windows-1252, without a code. The codes a program commonly meets
// with files and folders have a text in each language; any other code gets
// the system's own (English) text.
std::string SystemErrorMessage(int error, std::string_view language);
