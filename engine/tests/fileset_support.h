#pragma once
// Helpers of the file-set tests: temporary folders, an isolated registry,
// compiling the fixture list, loading a set and decoding stored texts.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/RVMediumMemory.h"
#include "platform/testing/TempFolder.h"
#include "tools/dictc/Compiler.h"

namespace fileset_test {

// A fresh folder below the build tree (test-tmp/<name>-<pid>), removed again
// on destruction.
using TempFolder = platform::testing::TempFolder;

// Points the registry at a private folder for this process (so engines never
// touch the user's settings) and turns the engine trace off.
void IsolateRegistry();

std::filesystem::path SourceDir();
std::filesystem::path FixtureList();
std::filesystem::path GoldenFolder();

// Compiles the fixture list into `folder` for both directions.
dictc::CompileResult CompileFixture(const std::filesystem::path& folder,
                                    fileset::TrnYear year = fileset::TrnYear::k2012,
                                    bool staticTables = false);

// The set-up document for the set `base` of `language`.
std::string SetupDocument(const std::string& language, const std::string& base,
                          bool staticTables = false, const std::string& extra = {});

// An engine on the set in `folder`; Init's result in `*ok`.
std::unique_ptr<CRVMediumMemory> LoadSet(const std::filesystem::path& folder,
                                         const std::string& language, bool* ok,
                                         bool staticTables = false, const std::string& extra = {});

// The Debian German-English list, and the set compiled from it in both
// directions into the build's test-data folder: once per build of the compiler
// (test processes run side by side; one compiles, the others wait). Empty
// when the list is not installed, when compiling fails, or in a sanitizer
// build, where compiling the list takes minutes.
extern const std::filesystem::path kDebianList;
std::filesystem::path FullDebianSet();

// Decodes a stored text the way every reader does: base64, flag byte,
// Blowfish with the engine's content key, expansion with its entry-text table.
// False when the text is not a plain entry.
bool DecodeStored(const CRVMediumMemory& engine, const std::string& stored, std::string& headword,
                  std::string& translation);

// The position of the first selected record with this search word, or -1.
int FindSearchWord(const CRVMediumMemory& engine, const std::string& searchWord);

}  // namespace fileset_test
