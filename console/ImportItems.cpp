/*
 * Turns semicolon-separated text and already read records into import entries, and wraps finished
 * item markup into the command that requests the import. Readers report through CImportReadResult:
 * either ok is set at the end, or message and title are filled, each with the German text before a
 * '|' and the English one after it. The CSV reader stops at the first bad line, while the 2000
 * conversion silently skips incomplete records.
 */
#include "console/ImportItems.h"

#include "platform/fs/AtomicFile.h"

namespace {

// Quotation marks count as trimmable, so a field "Haus" in quotes becomes plain Haus; quotes
// inside a text stay.
constexpr std::string_view kTrimmed = "\r\n\t\" ";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

std::string CrLfToBlank(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the pair becomes a blank; a lone CR or LF is copied unchanged.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The next field up to a semicolon (the rest when there is none), trimmed.
std::string_view TakeField(std::string_view& line) {
  // Quotes do not protect a semicolon. Once the line is used up, further calls yield empty fields,
  // so short lines need no special case.
  const std::size_t end = line.find(';');
  const std::string_view field = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return Trim(field);
}

bool TwoDigitsWithin(std::string_view id, std::size_t at, int low, int high) {
  // The length test must come first, as it guards the indexing after it.
  if (at + 2 > id.size() || id[at] < '0' || id[at] > '9' || id[at + 1] < '0' || id[at + 1] > '9') return false;
  const int value = (id[at] - '0') * 10 + (id[at + 1] - '0');
  return value >= low && value <= high;
}

}  // namespace

std::string BuildImportRequest(std::string_view items) {
  return "<xml><command type=\"system\" task=\"importuserwords\">" + std::string(items) + "</command></xml>";
}

CImportReadResult ImportFileNotFound(const std::string& path) {
  CImportReadResult result;
  result.message = "Datei nicht gefunden \n\n" + path + "|File not found \n\n" + path;
  result.title = "Fehler|Error";
  return result;
}

CImportReadResult ImportFormatError() {
  CImportReadResult result;
  result.message = "Ung\xFCltiges Format der Datei|Invalid file format";
  result.title = "Formatfehler|Invalid Format";
  return result;
}

CImportReadResult ReadCsvImport(std::string_view bytes) {
  CImportReadResult result;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = Trim(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (line.empty()) continue;
    // TakeField consumes line, so the full text is kept for the error message.
    const std::string_view whole = line;
    CImportEntry entry;
    entry.word = TakeField(line);
    entry.cat = TakeField(line);
    entry.word2 = TakeField(line);
    entry.cat2 = TakeField(line);
    // The categories may be empty: "Haus;;house" passes, "Haus;house" fails because its third
    // field is empty. Entries of earlier lines remain in the failed result.
    if (entry.word.empty() || entry.word2.empty()) {
      const std::string shown(whole);
      result.message = "Ung\xFCltiges Format in der Zeile \n\n" + shown + "|Invalid format in line \n\n" + shown;
      result.title = "Formatfehler|Invalid Format";
      return result;
    }
    result.entries.push_back(std::move(entry));
  }
  result.ok = true;
  return result;
}

CImportReadResult ReadCsvImportFile(const std::filesystem::path& file, const std::string& pathText) {
  std::string bytes;
  std::error_code ec;
  // The error_code overload keeps a file system error from throwing; a folder or an unreadable
  // file is also reported as not found.
  if (!std::filesystem::is_regular_file(file, ec) || !platform::ReadWholeFile(file, bytes)) {
    return ImportFileNotFound(pathText);
  }
  return ReadCsvImport(bytes);
}

std::vector<CImportEntry> EntriesFrom2000(const std::vector<CStarImportEntry>& read) {
  std::vector<CImportEntry> entries;
  for (const CStarImportEntry& e : read) {
    const std::string german(Trim(CrLfToBlank(e.german)));
    const std::string english(Trim(CrLfToBlank(e.english)));
    if (german.empty() || english.empty()) continue;
    const std::string category = CrLfToBlank(e.category);
    // The one category serves both languages.
    entries.push_back({german, category, english, category});
  }
  return entries;
}

bool Is2003RecordValid(std::string_view id, std::string_view word, std::string_view word2, bool checkWords) {
  if (id.size() < 16) return false;
  // Positions 2 to 11 must read as month, day, hour, minute and second: "0312312359590000" gives
  // 12, 31, 23, 59, 59 and passes.
  if (!TwoDigitsWithin(id, 2, 1, 12) || !TwoDigitsWithin(id, 4, 1, 31) || !TwoDigitsWithin(id, 6, 0, 23) ||
      !TwoDigitsWithin(id, 8, 0, 59) || !TwoDigitsWithin(id, 10, 0, 59)) {
    return false;
  }
  return !checkWords || (!word.empty() && !word2.empty());
}
