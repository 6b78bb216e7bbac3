/*
 * Reads, creates and writes the small text file that holds the keys of a dictionary file set.
 * Loading passes the file's text to the parser, which collects the values in a separate object and
 * takes them over only when all three are valid; any failure empties the keys. Generated keys
 * travel the other way, through the text form into an atomic file write. The parser and the writer
 * share the same name constants, so what is written can be read back.
 */
#include "engine/DictionaryKeys.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <sstream>

#include "platform/fs/AtomicFile.h"

namespace {

constexpr const char* kPasswordName = "ArchivePassword";
constexpr const char* kContentKeyName = "ContentKey";
constexpr const char* kCheckName = "CheckConstant";

// Letters and digits only, so the values survive any shell or config editor.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kPasswordLength = 24;
constexpr std::size_t kContentKeyLength = 32;

// Accepts 1 to 256 bytes from 0x21 to 0x7E. The loop variable is unsigned so that bytes from 0x80
// up compare as large values and are refused.
bool IsPrintableToken(const std::string& value) {
  if (value.empty() || value.size() > 256) return false;
  for (unsigned char c : value)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string RandomToken(std::mt19937_64& random, std::size_t length) {
  // The array size counts the terminating NUL: 62 characters make 63, so the highest index drawn
  // is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string token;
  for (std::size_t i = 0; i < length; ++i) token += kAlphabet[pick(random)];
  return token;
}

}  // namespace

bool CDictionaryKeys::Load(const std::filesystem::path& file, std::string* error) {
  std::string text;
  if (!platform::ReadWholeFile(file, text)) {
    *this = {};
    if (error) *error = "key file not readable: " + file.string();
    return false;
  }
  return Parse(text, error);
}

bool CDictionaryKeys::LoadFirst(const std::vector<std::filesystem::path>& files, std::filesystem::path* unreadable) {
  for (const std::filesystem::path& file : files) {
    // A file that is readable but invalid is passed over like a missing one, and each failed
    // attempt leaves the keys empty.
    if (Load(file)) return true;
  }
  if (unreadable != nullptr) {
    // With an error code `exists` reports trouble as false instead of throwing, so the search goes
    // on to the next path.
    std::error_code ec;
    const auto found = std::find_if(files.begin(), files.end(), [&](const std::filesystem::path& file) {
      return std::filesystem::exists(file, ec);
    });
    *unreadable = found != files.end() ? *found : files.empty() ? std::filesystem::path() : files.front();
  }
  return false;
}

bool CDictionaryKeys::Parse(const std::string& text, std::string* error) {
  CDictionaryKeys keys;
  // A separate flag is needed because "00000000" is a valid constant and equals the default.
  bool haveCheck = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first "=" splits, so a value may contain more of them. When a name is repeated, the
    // later line wins.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (name == kPasswordName) {
      keys.m_archivePassword = value;
    } else if (name == kContentKeyName) {
      keys.m_contentKey = value;
    } else if (name == kCheckName) {
      // Exactly eight hexadecimal digits keep `stoul` from throwing and fit 32 bits. A malformed
      // line is skipped and leaves an earlier valid constant in place.
      if (value.size() != 8 || value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        continue;
      keys.m_checkConstant = static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
      haveCheck = true;
    }
  }
  // Only the first failing name is reported, never its value.
  const char* missing = nullptr;
  if (!IsPrintableToken(keys.m_archivePassword)) missing = kPasswordName;
  else if (!IsPrintableToken(keys.m_contentKey)) missing = kContentKeyName;
  else if (!haveCheck) missing = kCheckName;
  if (missing) {
    *this = {};
    if (error) *error = std::string("key file lacks a valid ") + missing;
    return false;
  }
  *this = keys;
  return true;
}

CDictionaryKeys CDictionaryKeys::Generate(std::mt19937_64& random) {
  CDictionaryKeys keys;
  keys.m_archivePassword = RandomToken(random, kPasswordLength);
  keys.m_contentKey = RandomToken(random, kContentKeyLength);
  keys.m_checkConstant = static_cast<std::uint32_t>(random());
  return keys;
}

CDictionaryKeys CDictionaryKeys::Generate() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
  std::mt19937_64 random(seed);
  return Generate(random);
}

std::string CDictionaryKeys::ToText() const {
  char check[16];
  // Padding to eight digits matters because the parser refuses shorter values: 0x1A2B is written
  // as "00001A2B".
  std::snprintf(check, sizeof check, "%08X", m_checkConstant);
  return std::string("# Keys of the Kelmorad dictionary file sets in this folder. Keep private.\n") +
         kPasswordName + "=" + m_archivePassword + "\n" + kContentKeyName + "=" + m_contentKey +
         "\n" + kCheckName + "=" + check + "\n";
}

std::string CDictionaryKeys::Save(const std::filesystem::path& file) const {
  platform::AtomicWriteOptions options;
  options.privateFile = true;
  return platform::WriteFileAtomically(file, ToText(), options);
}
