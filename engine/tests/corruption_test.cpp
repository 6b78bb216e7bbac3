// Damaged file sets: every file of a set truncated or with bytes flipped, and
// archives whose (correctly enciphered) contents are damaged. Set-up must end
// in a clean result, never read outside a buffer or loop without end.
#include <gtest/gtest.h>

#include <set>

#include "engine/FileSetFormat.h"
#include "engine/tests/fileset_support.h"
#include "platform/fs/AtomicFile.h"
#include "platform/zip/ZipReader.h"
#include "tools/dictc/ArchiveWriter.h"

using namespace fileset_test;

namespace {

const char* const kExtensions[] = {".IDS", ".SWA", ".KAT", ".DIC", ".BSF", ".TRN"};

class CorruptionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pristine = new TempFolder("corruption-pristine");
    ASSERT_TRUE(CompileFixture(s_pristine->Path()).ok);
    s_pristineStatic = new TempFolder("corruption-pristine-static");
    ASSERT_TRUE(CompileFixture(s_pristineStatic->Path(), fileset::TrnYear::k2009, true).ok);
  }
  static void TearDownTestSuite() {
    delete s_pristine;
    delete s_pristineStatic;
  }

  // A copy of the pristine set in which `damage` changes the bytes of one file.
  template <typename Damage>
  void Damaged(const TempFolder& folder, const std::string& ext, Damage damage, bool staticTables = false) {
    const auto& source = staticTables ? s_pristineStatic->Path() : s_pristine->Path();
    std::filesystem::remove_all(folder.Path());
    std::filesystem::copy(source, folder.Path());
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder.Path() / ("Kelmorad2012DE" + ext), bytes));
    damage(bytes);
    ASSERT_EQ(platform::WriteFileAtomically(folder.Path() / ("Kelmorad2012DE" + ext), bytes), "");
  }

  // A copy in which the content of the archive `ext` is changed and enciphered
  // again with the set's password.
  template <typename Damage>
  void DamagedContent(const TempFolder& folder, const std::string& ext, Damage damage,
                      bool staticTables = false) {
    const auto& source = staticTables ? s_pristineStatic->Path() : s_pristine->Path();
    std::filesystem::remove_all(folder.Path());
    std::filesystem::copy(source, folder.Path());
    CDictionaryKeys keys;
    ASSERT_TRUE(keys.Load(folder.Path() / CDictionaryKeys::kKeyFileName));
    const auto file = folder.Path() / ("Kelmorad2012DE" + ext);
    std::string content;
    {
      platform::ZipReader zip;
      ASSERT_EQ(zip.OpenFile(file), "");
      ASSERT_EQ(zip.ReadEntry(0, content, keys.ArchivePassword()), "");
    }
    damage(content);
    ASSERT_EQ(dictc::WriteArchive(file, "entry", content, keys.ArchivePassword()), "");
  }

  // Loads the set; a failure must carry only the index file errors, and a
  // success must still read every entry.
  static bool LoadChecked(const TempFolder& folder, bool staticTables = false) {
    bool ok = false;
    auto engine = LoadSet(folder.Path(), "DE", &ok, staticTables);
    std::set<std::uint32_t> codes;
    while (engine->HasErrors()) {
      codes.insert(engine->GetFirstErrorCode());
      engine->RemoveFirstError();
    }
    for (std::uint32_t code : codes)
      EXPECT_TRUE(code == CRVMediumMemory::kErrorIndexFile || code == CRVMediumMemory::kErrorIndexCorrupt)
          << std::hex << code;
    if (ok) {
      EXPECT_TRUE(codes.empty());
      for (int i = 0; i < engine->GetIndexCount(); ++i) {
        std::string headword, translation;
        DecodeStored(*engine, engine->ReadWord(i), headword, translation);
      }
    }
    s_lastCodes = codes;
    return ok;
  }

  static TempFolder* s_pristine;
  static TempFolder* s_pristineStatic;
  static std::set<std::uint32_t> s_lastCodes;
};
TempFolder* CorruptionTest::s_pristine = nullptr;
TempFolder* CorruptionTest::s_pristineStatic = nullptr;
std::set<std::uint32_t> CorruptionTest::s_lastCodes;

TEST_F(CorruptionTest, PristineSetLoads) {
  TempFolder folder("corruption");
  Damaged(folder, ".DIC", [](std::string&) {});
  EXPECT_TRUE(LoadChecked(folder));
}

TEST_F(CorruptionTest, TruncatedFilesFail) {
  for (const std::string ext : kExtensions) {
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(s_pristine->Path() / ("Kelmorad2012DE" + ext), original));
    // The last 100 bytes of the .TRN reach into the last selected record (the
    // very last record of the fixture is not selected).
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, original.size() / 2,
                                     original.size() > 100 ? original.size() - 100 : original.size() - 1}) {
      SCOPED_TRACE(ext + " cut to " + std::to_string(length));
      TempFolder folder("corruption");
      Damaged(folder, ext, [&](std::string& bytes) { bytes.resize(length); });
      EXPECT_FALSE(LoadChecked(folder));
      if (ext == ".DIC" || ext == ".TRN") {
        EXPECT_FALSE(s_lastCodes.empty());
      }
    }
  }
}

TEST_F(CorruptionTest, FlippedBytesNeverCrash) {
  for (const std::string ext : kExtensions) {
    std::string original;
    ASSERT_TRUE(platform::ReadWholeFile(s_pristine->Path() / ("Kelmorad2012DE" + ext), original));
    // Every byte of the small files, a spread of bytes of the others.
    const std::size_t step = ext == ".DIC" ? 1 : std::max<std::size_t>(1, original.size() / 24);
    for (std::size_t at = 0; at < original.size(); at += step) {
      SCOPED_TRACE(ext + " flipped at " + std::to_string(at));
      TempFolder folder("corruption");
      Damaged(folder, ext, [&](std::string& bytes) { bytes[at] = static_cast<char>(bytes[at] ^ 0x5A); });
      const bool ok = LoadChecked(folder);
      // The .DIC is covered by its check value except in the bytes nobody
      // reads. Archive contents are covered by their CRC, but not every byte
      // of an archive is content, and a flipped .TRN byte only garbles a text.
      // (The last byte of the selection map may hold unused bits.)
      if (ext == ".DIC" && at + 1 < original.size() && (at >= fileset::kDicNameOffset || (at >= 5 && at <= 8))) {
        EXPECT_FALSE(ok);
      }
    }
  }
}

// Damaged contents behind a valid archive: offsets past the buffers, a record
// longer than the read buffer, search words without their end, a tiny .SWA.
TEST_F(CorruptionTest, DamagedContents) {
  struct Case {
    const char* name;
    const char* ext;
    std::function<void(std::string&)> damage;
    bool staticTables;
  };
  auto setInt = [](std::size_t at, std::int32_t value) {
    return [=](std::string& bytes) {
      std::string v;
      fileset::AppendInt32(v, value);
      bytes.replace(at, 4, v);
    };
  };
  const Case cases[] = {
      {"search word offset past the buffer", ".IDS", setInt(12 * 3, 1 << 30), false},
      {"negative category offset", ".IDS", setInt(12 * 2 + 4, -5), false},
      {"category offset past the buffer", ".IDS", setInt(12 * 2 + 4, 100000), false},
      {"record longer than 12000 bytes", ".IDS", setInt(12 * 5 + 8, -20000), false},
      {"offsets not ascending", ".IDS", setInt(12 * 6 + 8, 1 << 20), false},
      {"index cut inside a record", ".IDS", [](std::string& b) { b.resize(b.size() - 5); }, false},
      {"empty index", ".IDS", [](std::string& b) { b.clear(); }, false},
      {"tiny search words", ".SWA", [](std::string& b) { b = std::string("A\0", 2); }, false},
      {"tiny search words, static", ".SWA", [](std::string& b) { b = std::string("\x01\0", 2); }, true},
      {"one byte of search words", ".SWA", [](std::string& b) { b.assign(1, 'A'); }, false},
      {"search words without their end", ".SWA", [](std::string& b) { b.pop_back(); }, false},
      {"search words without their end, static", ".SWA", [](std::string& b) { b.pop_back(); }, true},
      {"empty search word", ".SWA", [](std::string& b) { b.insert(0, 1, '\0'); }, false},
      {"categories cut", ".KAT", [](std::string& b) { b.resize(3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("corruption-content");
    DamagedContent(folder, c.ext, c.damage, c.staticTables);
    EXPECT_FALSE(LoadChecked(folder, c.staticTables));
    if (std::string(c.ext) != ".SWA") {
      EXPECT_FALSE(s_lastCodes.empty());
    }
  }
}

// Base forms are optional: damaged lists or records end the parsing early,
// never the set-up.
TEST_F(CorruptionTest, DamagedBaseFormsAreCut) {
  const std::function<void(std::string&)> damages[] = {
      [](std::string& b) { b.resize(b.size() - 7); },         // no "<eof>"
      [](std::string& b) { b.resize(b.size() / 2); },
      [](std::string& b) { b = std::string(300, 'x'); },      // no NUL at all
      [](std::string& b) { b.clear(); },
      [](std::string& b) { b.replace(b.size() - 12, 2, "\xFF\xFF"); },  // numbers not in the lists
  };
  for (const auto& damage : damages) {
    TempFolder folder("corruption-bsf");
    DamagedContent(folder, ".BSF", damage);
    EXPECT_TRUE(LoadChecked(folder));
  }
}

// A selection map shorter than one bit per index record.
TEST_F(CorruptionTest, ShortSelectionMap) {
  TempFolder folder("corruption");
  Damaged(folder, ".DIC", [](std::string& bytes) { bytes.resize(bytes.size() - 2); });
  EXPECT_FALSE(LoadChecked(folder));
  EXPECT_TRUE(s_lastCodes.count(CRVMediumMemory::kErrorIndexFile));
  EXPECT_TRUE(s_lastCodes.count(CRVMediumMemory::kErrorIndexCorrupt));
}

TEST_F(CorruptionTest, MissingOrWrongKeys) {
  TempFolder folder("corruption-keys");
  std::filesystem::copy(s_pristine->Path(), folder.Path(), std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(folder.Path() / CDictionaryKeys::kKeyFileName);
  EXPECT_FALSE(LoadChecked(folder));

  std::mt19937_64 random(7);
  ASSERT_EQ(CDictionaryKeys::Generate(random).Save(folder.Path() / CDictionaryKeys::kKeyFileName), "");
  EXPECT_FALSE(LoadChecked(folder));
}

}  // namespace
