#pragma once
// Writing a complete dictionary file set (.IDS, .SWA, .KAT, .DIC, .BSF,
// .TRN; bytes in engine/FileSetFormat.h) from the entries of one direction,
// with the engine's own sort keys, code tables, entry coding and archives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DictionaryKeys.h"
#include "engine/FileSetFormat.h"
#include "tools/dictc/EntryBuilder.h"

namespace dictc {

struct WriterOptions {
  std::string name;           // dictionary name stored in the .DIC
  fileset::TrnYear year = fileset::TrnYear::k2012;
  // Compress with the built-in code lists. Typographic characters they use
  // as codes are written in the entries' texts in plain forms that read the
  // same (PlainText.h).
  bool staticTables = false;
  bool writeBaseForms = true; // write the .BSF (it is optional)
  // Leave out the entries the set cannot carry (each named in
  // WriteReport::leftOut) instead of failing on the first of them.
  bool skipUncodable = false;
};

struct WriteReport {
  bool ok = false;
  std::string error;             // why it failed
  std::size_t written = 0;       // entries in the set
  std::size_t selected = 0;      // of them selected in the .DIC
  std::size_t skipped = 0;       // entries left out (see leftOut)
  // Each entry left out, named with the reason: with skipUncodable those it
  // cannot encode; always those whose search word is empty or too long.
  std::vector<std::string> leftOut;
  std::size_t baseForms = 0;     // records in the .BSF
  std::size_t trnBytes = 0;      // size of the .TRN
};

// Writes the set `folder`/`baseName` + extensions. The entries are sorted by
// sort key (stable, bytewise). An entry whose texts the chosen code table
// cannot carry unchanged (a byte that is one of its codes, such as a backslash
// or "#" in a German set with the built-in lists), or that exceeds the record limits,
// fails the write with the entry and the reason in `error` and no file
// written; with skipUncodable it is left out and named in `leftOut`.
// Existing files are replaced (each written atomically).
WriteReport WriteFileSet(const EntrySet& set, const CDictionaryKeys& keys,
                         const WriterOptions& options, const std::filesystem::path& folder,
                         const std::string& baseName);

}  // namespace dictc
