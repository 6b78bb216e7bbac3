/*
 * Compiles, loads and decodes dictionary sets for the engine tests. A test has CompileFixture
 * write a set into a folder, hands that folder to LoadSet, finds a record with FindSearchWord and
 * passes the text read at its position to DecodeStored. LoadSet redirects the registry before it
 * constructs the engine; a test that constructs an engine itself calls IsolateRegistry first. The
 * set of the full Debian list stays in the build tree between runs, and a file lock and a stamp
 * file decide who compiles it and when.
 */
#include "engine/tests/fileset_support.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "foundation/Base64Coder.h"
#include "platform/fs/FileLock.h"

namespace fileset_test {

void IsolateRegistry() {
  // One private registry per test process, removed when the process ends.
  static const TempFolder registry("registry");
  // The static folder is made on the first call, so later calls only set the same two variables to
  // the same paths again.
  const std::filesystem::path& folder = registry.Path();
  ::setenv("KELMORAD_REGISTRY_DIR", folder.c_str(), 1);
  ::setenv("KELMORAD_DRIVE_ROOT", (folder / "drives").c_str(), 1);
}

std::filesystem::path SourceDir() { return KELMORAD_SOURCE_DIR; }
std::filesystem::path FixtureList() { return SourceDir() / "engine/tests/data/fixture-de-en.txt"; }
std::filesystem::path GoldenFolder() { return SourceDir() / "engine/tests/data/golden"; }

const std::filesystem::path kDebianList = "/usr/share/trans/de-en";

std::filesystem::path FullDebianSet() {
#if defined(__SANITIZE_ADDRESS__)
  return {};
#endif
  namespace fs = std::filesystem;
  if (!fs::exists(kDebianList)) return {};
  const fs::path folder = fs::path(KELMORAD_BINARY_DIR) / "test-data" / "full-de-en";
  const fs::path done = folder / "compiled.stamp";
  fs::create_directories(folder.parent_path());
  // Locked before the stamp is read: a process that waited for another one's compile then finds
  // the new stamp and returns the folder without compiling.
  platform::FileLock lock(folder, std::chrono::minutes(10));
  if (!lock.Locked()) return {};
  // Compiled again when the list or the compiler (its library and the
  // engine's) changed; the test programs that link them share the set.
  std::error_code ec;
  const auto stamp = fs::last_write_time(done, ec);
  // A missing stamp sets ec and leads to a compile. Equal times count as out of date, since the
  // comparison is strict.
  if (!ec && stamp > fs::last_write_time(kDebianList) && stamp > fs::last_write_time(KELMORAD_DICTC_LIBRARY) &&
      stamp > fs::last_write_time(KELMORAD_ENGINE_LIBRARY))
    return folder;
  // This removes the old stamp too. The new one is written only after a successful compile, so a
  // broken-off run leaves none and the next caller starts over.
  fs::remove_all(folder);
  fs::create_directories(folder);
  dictc::CompileOptions options;
  options.source = kDebianList;
  options.languages = {"DE", "EN"};
  options.outFolder = folder;
  options.keySeed = 2012;
  options.skipUncodable = true;  // the list has headwords over the record limit
  if (!dictc::Compile(options).ok) return {};
  std::ofstream(done) << "ok\n";
  return folder;
}

dictc::CompileResult CompileFixture(const std::filesystem::path& folder, fileset::TrnYear year,
                                    bool staticTables) {
  dictc::CompileOptions options;
  options.source = FixtureList();
  options.languages = {"DE", "EN"};
  options.outFolder = folder;
  options.year = year;
  options.staticTables = staticTables;
  options.keySeed = 2012;
  return dictc::Compile(options);
}

std::string SetupDocument(const std::string& language, const std::string& base, bool staticTables,
                          const std::string& extra) {
  // `extra` goes into the start tag as it is, so it needs its own leading space and quotes, as in
  // " reverseuserdic=\"0\"".
  return "<xml><language id=\"" + language + "\" file=\"" + base + "\"" +
         (staticTables ? "" : " nostaticdicts=\"1\"") + extra + ">test</language></xml>";
}

std::unique_ptr<CRVMediumMemory> LoadSet(const std::filesystem::path& folder,
                                         const std::string& language, bool* ok, bool staticTables,
                                         const std::string& extra) {
  IsolateRegistry();
  auto engine = std::make_unique<CRVMediumMemory>();
  engine->SetProgramFolder(folder);
  *ok = engine->Init(SetupDocument(language, "Kelmorad2012" + language, staticTables, extra));
  // Returned even when Init failed, so that the caller can still ask it for GetFirstError.
  return engine;
}

bool DecodeStored(const CRVMediumMemory& engine, const std::string& stored, std::string& headword,
                  std::string& translation) {
  CBase64Coder coder;
  coder.Decode(stored);
  const std::string bytes = coder.GetDataString();
  if (bytes.empty()) return false;
  const auto c = static_cast<unsigned char>(bytes[0]);
  // The first byte is the length of the encrypted headword, which has to fit into the bytes after
  // it. Values from 128 up mark texts that are not plain entries.
  if (c >= 128 || 1u + c > bytes.size()) return false;
  // Blowfish works on blocks of 8 bytes, so a partial block at the end is dropped: with 30 bytes
  // and c = 8, 21 remain and 16 are decrypted.
  const std::size_t rest = (bytes.size() - 1 - c) / 8 * 8;
  std::string head, trans;
  if (!engine.GetContentCipher().Decrypt(std::string_view(bytes).substr(1, c), head) ||
      !engine.GetContentCipher().Decrypt(std::string_view(bytes).substr(1 + c, rest), trans))
    return false;
  const CCodeTable& table = engine.GetEntryCodeTable();
  headword = table.Expand(head, 10240);
  translation = table.Expand(trans, 12000);
  // Cuts each text at its first zero byte, which drops whatever the expansion left behind it.
  headword.resize(std::strlen(headword.c_str()));
  translation.resize(std::strlen(translation.c_str()));
  return true;
}

int FindSearchWord(const CRVMediumMemory& engine, const std::string& searchWord) {
  for (int i = 0; i < engine.GetIndexCount(); ++i)
    if (searchWord == engine.GetIndexRecord(i).searchWord) return i;
  return -1;
}

}  // namespace fileset_test
