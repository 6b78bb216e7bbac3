// kelmorad-dictc: compiles a word list into dictionary file sets.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/dictc/Compiler.h"

namespace {

void Usage() {
  // The usage goes to standard error, so standard output carries nothing but the report of a
  // compile.
  std::fprintf(stderr,
               "usage: kelmorad-dictc --source FILE --out FOLDER [options]\n"
               "  --dictd             FILE is the .index of a dictd dictionary (its .dict.dz beside it)\n"
               "  --lang DE|EN        direction to compile (repeatable; default DE)\n"
               "  --key-language D=L  key the headwords of direction D in language L (DE, EN, FR),\n"
               "                      e.g. DE=EN for an English first side (repeatable)\n"
               "  --cp1252            the source is Windows-1252 (default UTF-8)\n"
               "  --prefix TEXT       base name prefix (default Kelmorad2012)\n"
               "  --name TEXT         dictionary name stored in the .DIC\n"
               "  --year 2006|2009|2012  .TRN header form (default 2012)\n"
               "  --static-tables     compress with the built-in code lists (typographic quotes,\n"
               "                      dashes and the ellipsis are written in plain forms)\n"
               "  --skip-uncodable    leave out the entries the set cannot carry instead of\n"
               "                      stopping at the first; each is named on stderr\n"
               "  --left-out FILE     with --skip-uncodable: name them in FILE instead\n"
               "  --no-base-forms     write no .BSF\n"
               "  --keys FILE         use this key file (default: the kept one, or new)\n"
               "  --keep-keys FILE    keep the key file here (default: in the out folder)\n"
               "  --seed N            seed for new keys (default: random)\n");
}

// "D=L" of --key-language into `options`; false when it names no direction
// or no language.
bool TakeKeyLanguage(const std::string& pair, dictc::CompileOptions& options) {
  // Without a "=" the find gives npos, so substr takes the whole text as the direction and the
  // language stays empty: "DE" alone becomes direction DE with language "", which the check below
  // refuses.
  const std::string direction = pair.substr(0, pair.find('='));
  const std::string language = pair.find('=') == std::string::npos ? "" : pair.substr(pair.find('=') + 1);
  if ((direction != "DE" && direction != "EN") || (language != "DE" && language != "EN" && language != "FR")) {
    return false;
  }
  // A second pair for the same direction replaces the first.
  options.keyLanguages[direction] = language;
  return true;
}

// The .TRN header form of --year; false for another year.
bool TakeYear(const std::string& year, dictc::CompileOptions& options) {
  if (year == "2006") options.year = fileset::TrnYear::k2006;
  else if (year == "2009") options.year = fileset::TrnYear::k2009;
  else if (year == "2012") options.year = fileset::TrnYear::k2012;
  else return false;
  return true;
}

// The command line into `options` and the --left-out file; false (after the
// usage is shown) when it is not understood or lacks the source or the out
// folder. An option without its value ends the program.
bool ReadArguments(int argc, char** argv, dictc::CompileOptions& options, std::string& leftOutFile) {
  // The default languages in the options hold until the first --lang, which clears them; later
  // ones add to the list. "--lang EN" alone therefore compiles EN and not DE.
  bool languageGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option and moves i onto it, so that the loop's own step goes to
    // the next option. The value is taken whatever it looks like: "--name --seed" makes "--seed"
    // the name.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    bool understood = true;
    if (arg == "--source") options.source = value();
    else if (arg == "--out") options.outFolder = value();
    else if (arg == "--lang") {
      if (!languageGiven) options.languages.clear();
      languageGiven = true;
      const std::string language = value();
      understood = language == "DE" || language == "EN";
      if (understood) options.languages.push_back(language);
    } else if (arg == "--key-language") understood = TakeKeyLanguage(value(), options);
    else if (arg == "--dictd") options.format = dictc::SourceFormat::kDictd;
    else if (arg == "--cp1252") options.utf8 = false;
    else if (arg == "--prefix") options.baseNamePrefix = value();
    else if (arg == "--name") options.dictionaryName = value();
    else if (arg == "--year") understood = TakeYear(value(), options);
    else if (arg == "--static-tables") options.staticTables = true;
    else if (arg == "--skip-uncodable") options.skipUncodable = true;
    else if (arg == "--left-out") leftOutFile = value();
    else if (arg == "--no-base-forms") options.writeBaseForms = false;
    else if (arg == "--keys") options.keyFile = value();
    else if (arg == "--keep-keys") options.keyTarget = value();
    else if (arg == "--seed") {
      // The number at its start as strtoull reads it; a text without one, or
      // with one beyond 64 bits, is no seed.
      try {
        // Text after the number is ignored, so "12abc" gives 12. The exceptions for no number
        // (invalid_argument) and for one out of range (out_of_range) both derive from logic_error,
        // so the one handler below takes both.
        options.keySeed = std::stoull(value());
      } catch (const std::logic_error&) {
        understood = false;
      }
    } else {
      understood = false;
    }
    // The first argument not understood ends the reading, so the usage is shown once.
    if (!understood) {
      Usage();
      return false;
    }
  }
  // This can be checked only after the loop, as the options may come in any order.
  if (options.source.empty() || options.outFolder.empty()) {
    Usage();
    return false;
  }
  return true;
}

// Tells what was compiled (the entries left out to `leftOutFile`, or to
// standard error without one); the program's exit code.
int ReportResult(const dictc::CompileResult& result, const std::string& leftOutFile) {
  std::printf("source lines: %zu (unreadable: %zu)\n", result.sourceLines, result.skippedLines);
  std::FILE* leftOut = stderr;
  if (!leftOutFile.empty()) {
    // The file is opened before the sets are gone through, so it is created, or emptied, even when
    // no entry was left out. The compile has already run by now: failing here changes the exit
    // code, not the sets.
    leftOut = std::fopen(leftOutFile.c_str(), "wb");
    if (leftOut == nullptr) {
      std::fprintf(stderr, "kelmorad-dictc: cannot write %s\n", leftOutFile.c_str());
      return 1;
    }
  }
  // The sets are reported before result.ok is looked at, so those present in a failed result are
  // listed too, ahead of the error.
  for (const auto& [language, report] : result.sets) {
    for (const std::string& entry : report.leftOut)
      std::fprintf(leftOut, "%s: left out %s\n", language.c_str(), entry.c_str());
    std::printf("%s: %zu entries (%zu selected, %zu skipped), %zu base forms, .TRN %zu bytes\n",
                language.c_str(), report.written, report.selected, report.skipped, report.baseForms,
                report.trnBytes);
  }
  // Closing flushes what is still buffered, so a full disk may show only here. Standard error must
  // stay open for the messages below.
  if (leftOut != stderr && std::fclose(leftOut) != 0) {
    std::fprintf(stderr, "kelmorad-dictc: cannot write %s\n", leftOutFile.c_str());
    return 1;
  }
  // A failed compile gives 1; 2 is kept for a command line that was not understood.
  if (!result.ok) {
    std::fprintf(stderr, "kelmorad-dictc: %s\n", result.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Compile runs while the arguments of ReportResult are evaluated, so nothing is printed or opened
// for the report until it has finished.
int main(int argc, char** argv) {
  dictc::CompileOptions options;
  std::string leftOutFile;
  if (!ReadArguments(argc, argv, options, leftOutFile)) return 2;
  return ReportResult(dictc::Compile(options), leftOutFile);
}
