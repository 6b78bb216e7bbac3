/*
 * Turns one source list into a file set per language. The source is read first, then the keys are
 * settled and saved, and only then do the writers start, since they all share both read-only.
 * Their reports are gathered in the order of the languages, and the first error among them becomes
 * the error of the whole result.
 */
#include "tools/dictc/Compiler.h"

#include <fstream>
#include <future>

#include "tools/dictc/DictdReader.h"

namespace dictc {

CompileResult Compile(const CompileOptions& options) {
  CompileResult result;
  SourceList source;
  if (options.format == SourceFormat::kDictd) {
    if (!ReadDictdSource(options.source, source, result.error)) return result;
  } else {
    std::ifstream in(options.source, std::ios::binary);
    if (!in) {
      result.error = "cannot read " + options.source.string();
      return result;
    }
    source = ReadSourceList(in, options.utf8);
  }
  result.sourceLines = source.lines.size();
  result.skippedLines = source.skippedLines;

  std::error_code ec;
  std::filesystem::create_directories(options.outFolder, ec);
  const auto keyTarget =
      options.keyTarget.empty() ? options.outFolder / CDictionaryKeys::kKeyFileName : options.keyTarget;
  if (keyTarget.has_parent_path()) std::filesystem::create_directories(keyTarget.parent_path(), ec);
  CDictionaryKeys keys;
  std::string keyError;
  // A key file named by the caller must load, or the compile fails. Otherwise the keys at the
  // target are reused if they load, and only after that are new ones made; the same seed gives the
  // same generator sequence.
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
  // Saved in every case, so keys loaded from keyFile are copied to the target too.
  keyError = keys.Save(keyTarget);
  if (!keyError.empty()) {
    result.error = keyError;
    return result;
  }

  // The directions are independent: compile them side by side.
  std::vector<std::future<WriteReport>> builds;
  for (const std::string& language : options.languages) {
    const auto policy = std::launch::async | std::launch::deferred;
    // `language` is captured by value because the loop variable is gone before the task may run.
    // The references stay valid: `builds` is declared after what they name and is destroyed first.
    // A deferred task runs inside get() below.
    builds.push_back(std::async(policy, [&options, &source, &keys, language] {
      const auto keyLanguage = options.keyLanguages.find(language);
      const EntrySet set =
          BuildEntries(source, language, keyLanguage == options.keyLanguages.end() ? language : keyLanguage->second);
      WriterOptions writer;
      writer.name = options.dictionaryName.empty() ? "Kelmorad 2012 " + language : options.dictionaryName;
      writer.year = options.year;
      writer.staticTables = options.staticTables;
      writer.writeBaseForms = options.writeBaseForms;
      writer.skipUncodable = options.skipUncodable;
      WriteReport report = WriteFileSet(set, keys, writer, options.outFolder, options.baseNamePrefix + language);
      report.skipped += set.skippedTerms;
      // Entries left out while building go before those the writer left out.
      report.leftOut.insert(report.leftOut.begin(), set.leftOut.begin(), set.leftOut.end());
      return report;
    }));
  }
  // Collects each report even after a failure, so `sets` also describes the directions that did
  // work.
  for (std::size_t i = 0; i < builds.size(); ++i) {
    WriteReport report = builds[i].get();
    if (!report.ok && result.error.empty()) result.error = options.languages[i] + ": " + report.error;
    result.sets.emplace_back(options.languages[i], std::move(report));
  }
  if (!result.error.empty()) return result;
  result.ok = true;
  return result;
}

}  // namespace dictc
