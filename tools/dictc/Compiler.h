#pragma once
// The dictionary compiler as a library: one source list compiled into the
// file sets of one or both directions, with the set's key file. The program
// kelmorad-dictc, the tests and the benchmark call it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/dictc/FileSetWriter.h"

namespace dictc {

// The notation of the source: a word list as the Debian trans-de-en list
// writes it (SourceReader.h), or a dictd dictionary (DictdReader.h).
enum class SourceFormat { kTrans, kDictd };

struct CompileOptions {
  std::filesystem::path source;             // the word list, or a dictd .index
  SourceFormat format = SourceFormat::kTrans;
  bool utf8 = true;                         // a word list's encoding (else Windows-1252)
  std::vector<std::string> languages{"DE"}; // "DE" and/or "EN"
  // The language of each direction's sort keys when the side is not German
  // ("DE") or English ("EN"): {"DE", "EN"} for an English first side, {"EN",
  // "FR"} for a French second side. The keys must be made as the callers
  // make the search words they send.
  std::map<std::string, std::string> keyLanguages;
  std::filesystem::path outFolder;          // where the sets and the key file go
  std::string baseNamePrefix = "Kelmorad2012";  // base name = prefix + language
  std::string dictionaryName;               // empty: "Kelmorad 2012 " + language
  fileset::TrnYear year = fileset::TrnYear::k2012;
  // Compress with the built-in code lists (see WriterOptions).
  bool staticTables = false;
  // An entry the set cannot carry (see WriteFileSet) fails the compile,
  // named in the error; with skipUncodable it is left out and named in its
  // set's WriteReport::leftOut.
  bool skipUncodable = false;
  bool writeBaseForms = true;
  // The key file to use; empty: the one at keyTarget, or a new one.
  std::filesystem::path keyFile;
  // Where the key file is kept (several sets that one program loads share
  // one beside the program); empty: CDictionaryKeys::kKeyFileName in the out
  // folder.
  std::filesystem::path keyTarget;
  // Seed for new keys; empty: the system's entropy.
  std::optional<std::uint64_t> keySeed;
};

struct CompileResult {
  bool ok = false;
  std::string error;
  std::size_t sourceLines = 0;
  std::size_t skippedLines = 0;
  std::vector<std::pair<std::string, WriteReport>> sets;  // per language
};

// Compiles the sets. The key file ends up at keyTarget.
CompileResult Compile(const CompileOptions& options);

}  // namespace dictc
