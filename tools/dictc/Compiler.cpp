#include "tools/dictc/Compiler.h"

#include <fstream>

namespace dictc {

CompileResult Compile(const CompileOptions& options) {
  CompileResult result;
  std::ifstream in(options.source, std::ios::binary);
  if (!in) {
    result.error = "cannot read " + options.source.string();
    return result;
  }
  const SourceList source = ReadSourceList(in, options.utf8);
  result.sourceLines = source.lines.size();
  result.skippedLines = source.skippedLines;

  std::error_code ec;
  std::filesystem::create_directories(options.outFolder, ec);
  const auto keyTarget = options.outFolder / CDictionaryKeys::kKeyFileName;
  CDictionaryKeys keys;
  std::string keyError;
  if (!options.keyFile.empty()) {
    if (!keys.Load(options.keyFile, &keyError)) {
      result.error = keyError;
      return result;
    }
  } else if (!keys.Load(keyTarget)) {
    if (options.keySeed) {
      std::mt19937_64 random(*options.keySeed);
      keys = CDictionaryKeys::Generate(random);
    } else {
      keys = CDictionaryKeys::Generate();
    }
  }
  keyError = keys.Save(keyTarget);
  if (!keyError.empty()) {
    result.error = keyError;
    return result;
  }

  for (const std::string& language : options.languages) {
    const EntrySet set = BuildEntries(source, language);
    WriterOptions writer;
    writer.name = options.dictionaryName.empty() ? "Kelmorad 2012 " + language : options.dictionaryName;
    writer.year = options.year;
    writer.staticTables = options.staticTables;
    writer.writeBaseForms = options.writeBaseForms;
    WriteReport report =
        WriteFileSet(set, keys, writer, options.outFolder, options.baseNamePrefix + language);
    report.skipped += set.skippedTerms;
    const bool ok = report.ok;
    const std::string error = report.error;
    result.sets.emplace_back(language, std::move(report));
    if (!ok) {
      result.error = error;
      return result;
    }
  }
  result.ok = true;
  return result;
}

}  // namespace dictc
