/*
 * Makes, stores, reads back and compares the administration token. Create draws a fresh token,
 * writes it below the program folder and only then keeps it in memory; ReadAdminToken derives the
 * same path and accepts only text of the form MakeAdminToken produces. m_written ties the object
 * to its file, and Remove acts only while it is set.
 */
#include "foundation/serveradmin/AdminToken.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "platform/fs/AtomicFile.h"

namespace {

constexpr const char* kTokenFolder = "run";
constexpr const char* kTokenFileName = "AdminToken";

bool IsTokenText(std::string_view text) {
  if (text.size() != kAdminTokenLength) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The id of the group "kelmorad", or nothing when there is none.
std::optional<gid_t> AdminGroup() {
  group entry{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  // A group that does not exist is no error here: the call returns 0 and leaves `found` null,
  // hence both tests.
  if (::getgrnam_r(kAdminTokenGroup, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return found->gr_gid;
}

// Makes `folder` (mode 0750) when missing; false when it is a link or no folder.
bool EnsureTokenFolder(const std::filesystem::path& folder, std::string& reason) {
  struct stat st {};
  // lstat looks at a link itself, not its target, so a link to a folder fails the S_ISDIR test
  // below.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkdir(folder.c_str(), 0750) != 0) {
      reason = "cannot create the folder " + folder.string() + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (!S_ISDIR(st.st_mode)) {
    reason = "the token folder " + folder.string() + " is no folder";
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path AdminTokenPath(const std::filesystem::path& programFolder) {
  return programFolder / kTokenFolder / kTokenFileName;
}

std::string MakeAdminToken() {
  std::array<unsigned char, kAdminTokenLength / 2> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::string();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(kAdminTokenLength);
  for (const unsigned char b : bytes) {
    // High half first: the byte 0xA7 becomes "a7", so 32 bytes give 64 digits.
    token.push_back(kDigits[b >> 4]);
    token.push_back(kDigits[b & 0x0F]);
  }
  // Unlike a plain memset, this wipe is not optimised away although the array is not read again.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return token;
}

std::optional<std::string> ReadAdminToken(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = AdminTokenPath(programFolder);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::string text;
  // Fails, too, when the file was swapped for a folder meanwhile.
  if (!platform::ReadWholeFile(file, text)) return std::nullopt;
  // For text of white space alone the search gives npos, and npos + 1 wraps to 0: everything is
  // erased and the length test refuses the rest.
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  if (!IsTokenText(text)) return std::nullopt;
  return text;
}

bool AdminTokenMatches(std::string_view expected, std::string_view given) {
  // The length is no secret (every token has it); the digits are.
  if (expected.empty() || expected.size() != given.size()) return false;
  // Reads `size` bytes from both sides, so the equal lengths checked above are a precondition.
  return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

CAdminTokenFile::~CAdminTokenFile() { Remove(); }

bool CAdminTokenFile::Create(const std::filesystem::path& programFolder, std::string& reason) {
  // Must come before m_path is set anew, as it deletes the file at the old path.
  Remove();
  m_token.clear();
  m_path = AdminTokenPath(programFolder);
  if (!EnsureTokenFolder(m_path.parent_path(), reason)) return false;
  std::string token = MakeAdminToken();
  if (token.empty()) {
    reason = "no random bytes for the administration token";
    return false;
  }
  platform::AtomicWriteOptions options;
  options.mode = 0640;
  const std::optional<gid_t> group = AdminGroup();
  if (group) options.group = static_cast<long>(*group);
  reason = platform::WriteFileAtomically(m_path, token + "\n", options);
  if (!reason.empty() && group) {
    // Not a member of the group: the file stays with the owner's group.
    options.group = -1;
    reason = platform::WriteFileAtomically(m_path, token + "\n", options);
  }
  if (!reason.empty()) return false;
  // Set only after a successful write; until then the token is empty, which AdminTokenMatches
  // refuses.
  m_token = std::move(token);
  m_written = true;
  return true;
}

void CAdminTokenFile::Remove() {
  // A second call does nothing, so the destructor may follow an explicit Remove.
  if (!m_written) return;
  std::error_code ec;
  std::filesystem::remove(m_path, ec);
  m_written = false;
  OPENSSL_cleanse(m_token.data(), m_token.size());
  m_token.clear();
}
