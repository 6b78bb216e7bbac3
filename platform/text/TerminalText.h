#pragma once
// Texts for a terminal. What a program writes to standard output or error
// is shown by the user's terminal in the codeset of his locale (LC_ALL,
// else LC_CTYPE, else LANG: "UTF-8", "ISO-8859-15", "ANSI_X3.4-1968" for
// the C locale), so the Windows-1252 texts inside are converted to that
// codeset there, and only there: log files keep Windows-1252.
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The codeset of the user's locale as the C library names it, looked up
// from the environment on each call without changing the program's own
// locale. A locale the machine does not have counts with the codeset its
// name carries ("de_DE.UTF-8@euro": "UTF-8"); none at all, "C" or "POSIX"
// is ASCII ("ANSI_X3.4-1968").
std::string TerminalCodeset();

// Windows-1252 -> the terminal's codeset: UTF-8 as Cp1252ToUtf8, another
// codeset through iconv, a character it lacks written as the C library
// transliterates it ("EUR" for the euro sign) or as '?'.
std::string Cp1252ToTerminal(std::string_view text);

// Writes the Windows-1252 `line` and a line break to `stream` (standard
// error, standard output) in the terminal's codeset.
void WriteTerminalLine(std::FILE* stream, std::string_view line);

}  // namespace platform
