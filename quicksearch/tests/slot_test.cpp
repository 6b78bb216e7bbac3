// The server address slot in the program file: the address rules, and a
// program patched the way the installer patches it.
#include "quicksearch/ServerSlot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "quicksearch/tests/quicksearch_support.h"
#include "testing/ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty text, which
// the count of placeholders then catches.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The search goes on one character after each find, so overlapping finds count too: "aa" stands
// twice in "aaa".
std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
  return count;
}

std::string RunProgram(const fs::path& program) { return accessor_test::RunWithInput(program.string(), {}, ""); }

TEST(ServerSlot, TheUnpatchedSlotIsTheFullPlaceholder) {
  const std::string placeholder = ServerSlotPlaceholder();
  EXPECT_EQ(placeholder.size(), kServerSlotWidth);
  EXPECT_EQ(ReadServerSlot(), placeholder);
}

TEST(ServerSlot, AddressRules) {
  const std::string padding(40, ' ');
  struct Case {
    std::string slot;
    std::string url;
  };
  const Case cases[] = {
      {ServerSlotPlaceholder(), "http://" + ServerSlotPlaceholder()},
      {"intranet.firma.de/" + padding, "http://intranet.firma.de/"},
      {"  intranet/ " + padding, "http://  intranet/"},
      {"http://intranet/kelmorad/" + padding, "http://intranet/kelmorad/"},
      {"proxy?to=http://intranet/" + padding, "proxy?to=http://intranet/"},
      {"https://intranet.firma.de/" + padding, "https://intranet.firma.de/"},
      {"HTTP://intranet/" + padding, "http://HTTP://intranet/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ServerUrlFromSlot(c.slot), c.url) << c.slot;
}

TEST(ServerSlot, APatchedProgramReadsItsAddressFromTheFile) {
  qs_test::PrivateHome home("slot");
  const fs::path probe = QUICKSEARCH_SLOT_PROBE;
  const std::string bytes = ReadFile(probe);
  const std::string placeholder = ServerSlotPlaceholder();
  // With a second copy, the patch below could change one and the program read the other.
  ASSERT_EQ(Count(bytes, placeholder), 1u) << "the slot must stand in the program file exactly once";
  EXPECT_EQ(RunProgram(probe), "http://" + placeholder + "\n");

  for (const std::string address : {"https://intranet.firma.de/", "intranet:8080/"}) {
    std::string patched = bytes;
    const std::size_t at = patched.find(placeholder);
    std::string value = address;
    // Padding to the full width keeps the file's length and the place of everything behind the
    // slot.
    value.resize(kServerSlotWidth, ' ');
    patched.replace(at, kServerSlotWidth, value);
    const fs::path copy = home.Path() / "KelmoradQuickSearch";
    // Both rounds use the same name, so the second starts from a new file.
    fs::remove(copy);
    // The stream is a temporary and closes at the end of this statement; Linux refuses to start a
    // program file still open for writing.
    std::ofstream(copy, std::ios::binary) << patched;
    fs::permissions(copy, fs::perms::owner_all);
    const std::string expected = address.rfind("https://", 0) == 0 ? address : "http://" + address;
    EXPECT_EQ(RunProgram(copy), expected + "\n");
  }
}

}  // namespace
