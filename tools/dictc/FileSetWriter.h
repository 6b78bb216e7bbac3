#pragma once
// Writing a complete dictionary file set (.IDS, .SWA, .KAT, .DIC, .BSF,
// .TRN; bytes in engine/FileSetFormat.h) from the entries of one direction,
// with the engine's own sort keys, code tables, entry coding and archives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/DictionaryKeys.h"
#include "engine/FileSetFormat.h"
#include "tools/dictc/EntryBuilder.h"

namespace dictc {

struct WriterOptions {
  std::string name;           // dictionary name stored in the .DIC
  fileset::TrnYear year = fileset::TrnYear::k2012;
  bool staticTables = false;  // compress with the built-in code lists
  bool writeBaseForms = true; // write the .BSF (it is optional)
};

struct WriteReport {
  bool ok = false;
  std::string error;             // why it failed
  std::size_t written = 0;       // entries in the set
  std::size_t selected = 0;      // of them selected in the .DIC
  std::size_t skipped = 0;       // entries the coding cannot hold
  std::size_t baseForms = 0;     // records in the .BSF
  std::size_t trnBytes = 0;      // size of the .TRN
};

// Writes the set `folder`/`baseName` + extensions. The entries are sorted by
// sort key (stable, bytewise); entries whose texts the chosen code table
// cannot carry unchanged, or that exceed the record limits, are skipped and
// counted. Existing files are replaced (each written atomically).
WriteReport WriteFileSet(const EntrySet& set, const CDictionaryKeys& keys,
                         const WriterOptions& options, const std::filesystem::path& folder,
                         const std::string& baseName);

}  // namespace dictc
