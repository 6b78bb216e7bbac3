#pragma once
// Small operations of the quick-search tool (the server setup uses the
// deletion guard too): GUID texts, temporary file names, splitting texts, and
// the guard that lets a program delete files only inside the locations it
// registered. Texts and paths are Windows-1252; paths may use "\" or "/" and
// go through platform::MapWindowsPath when they reach the disk.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DeletionGuard.h"

// The text of a new GUID: 32 characters without separators, formatted
// "%08lX%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X" (the third group in lower
// case). When the system gives the null GUID, 20 characters from A-Z and 0-9
// drawn with a generator seeded from the clock.
std::string MakeGuidText();
// The same for the 16 bytes of a GUID in its field order (data1 big-endian
// as printed): the format above, or the fallback text for 16 zero bytes.
std::string MakeGuidText(const std::array<std::uint8_t, 16>& guid);

// A path for a new temporary file: the temporary folder (TMPDIR, else /tmp;
// "C:\Temp" when none can be found) with "\" separators and a trailing "\",
// created when missing, + "QX" + MakeGuidText() + ".tmp". The file itself is
// not created; a folder that cannot be made is found out when the caller
// creates the file.
std::string MakeTempFileName();

// Appends `suffix` to `text` unless `text` already ends with it.
void EnsureSuffix(std::string& text, std::string_view suffix);

// Returns the part of `text` before the first `separator` and removes it and
// the separator from `text`; without the separator, the whole text (which is
// emptied). An empty separator counts as not found.
std::string SplitFirstToken(std::string& text, std::string_view separator);

// Empties `array`, then takes tokens from `text` with SplitFirstToken until it
// is empty, trims blanks from both ends of each and appends it (an empty token
// only when `skipEmpty` is false). Returns the number of elements.
int SplitToArray(std::string_view text, std::vector<std::string>& array, std::string_view separator,
                 bool skipEmpty);

// The deletion guard (AddDeletableLocation, IsRegisteredPath, ForceDeleteFile)
// is foundation/DeletionGuard.h, shared with the setups.
