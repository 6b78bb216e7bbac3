#pragma once
// Imports of older user dictionaries into the server's user dictionary: the
// entries the three import dialogs read (CSV lines, 97/2000 star-format
// entries, 2003-2012 store records), the insert items made of them and the
// request the console sends. Readers of the file formats deliver entries;
// everything here works on entries already read.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "client/shared/ImportReaders.h"

// The word pair to import (CImportEntry) and its insert items
// (BuildInsertItems) are the client's, shared with its imports.

// The import task the console sends (numbered by the session layer):
// "<xml><command type="system" task="importuserwords">" + items + "</command></xml>".
std::string BuildImportRequest(std::string_view items);

// The outcome of reading an import file. On failure `message` and `title`
// are the texts of the warning to show, each "German|English" (shown in the
// dialog's language), and nothing may be imported.
struct CImportReadResult {
  bool ok = false;
  std::vector<CImportEntry> entries;
  std::string message;
  std::string title;
};

// The warning for a file that cannot be opened.
CImportReadResult ImportFileNotFound(const std::string& path);

// CSV lines "word;cat;word2;cat2;" (bytes as read from the file). Each line
// and each field is trimmed of CR, LF, tabs, double quotes and blanks at both
// ends; empty lines are skipped; missing fields are empty. A line without
// word or word2 fails the whole read with the line-format warning.
CImportReadResult ReadCsvImport(std::string_view bytes);
// The same for a file (the not-found warning when it cannot be read).
CImportReadResult ReadCsvImportFile(const std::filesystem::path& file, const std::string& pathText);

// One entry as the 97/2000 reader delivers it.
struct CStarImportEntry {
  std::string id;  // not imported
  std::string german;
  std::string english;
  std::string category;
};

// The import entries of 97/2000 entries, in their order: in both words every
// CR LF pair becomes a blank and CR, LF, tabs, double quotes and blanks are
// cut from both ends; in the category every CR LF pair becomes a blank.
// Entries with an empty German or English word are skipped; cat and cat2 both
// take the category.
std::vector<CImportEntry> EntriesFrom2000(const std::vector<CStarImportEntry>& read);

// The record check of 2003-2012 user dictionaries, which the console applies
// to every record: the id has at least 16 characters, the two-digit numbers
// at positions 2, 4, 6, 8 and 10 (month, day, hour, minute, second after a
// two-digit year) lie in 1..12, 1..31, 0..23, 0..59 and 0..59, and (with
// `checkWords`) word and word2 are not empty.
bool Is2003RecordValid(std::string_view id, std::string_view word, std::string_view word2, bool checkWords = true);

// The warning for a 2003-2012 file of neither form, a wrong version or a
// record that fails the check.
CImportReadResult ImportFormatError();
