/*
 * Turns the login password into an encrypted hex text and back, and moves the login between its
 * callers and the settings. Protect and Unprotect both get the key from LoadKey, which checks the
 * folder before the key file; only Protect lets it create a key. Both must build the same
 * associated data and split the bytes at the same places, or the tag check fails and no password
 * comes back.
 */
#include "quicksearch/PasswordStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "foundation/HexCodec.h"
#include "platform/automation/LocalSocket.h"
#include "quicksearch/QuickSearchSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

using platform::UniqueFd;

// Binds a ciphertext to its use and to the user.
std::string AssociatedData() {
  // The NULs are appended as characters and keep the fields apart: user id 1000 gives 19 + 1 + 8 +
  // 1 + 4 = 33 bytes. After a change here, values stored before no longer decrypt.
  return std::string("KelmoradQuickSearch") + '\0' + "password" + '\0' + std::to_string(::geteuid());
}

// True for a folder of ours that nobody else may enter.
bool IsPrivateFolder(const fs::path& folder) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link to a folder is refused too. Mode 0700 passes;
  // 0750 leaves 050 under the mask and fails.
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

bool ReadKeyFile(const fs::path& file, std::string& key) {
  // The checks below use the open descriptor, so they hold for the very file that is read, even if
  // its name is replaced meanwhile.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
      st.st_size != static_cast<off_t>(kKeySize)) {
    return false;
  }
  key.assign(kKeySize, '\0');
  std::size_t done = 0;
  // read may deliver fewer bytes than asked. A return of 0 means the file became shorter after
  // fstat, and a partial key is refused.
  while (done < kKeySize) {
    const ssize_t n = ::read(fd.Get(), key.data() + done, kKeySize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes a new random key beside `file` and links it into place, so two
// processes creating it at once agree on one key (the loser reads it).
bool CreateKeyFile(const fs::path& file) {
  unsigned char bytes[kKeySize];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
  // It lies in the same folder because a hard link cannot cross file systems; the process id keeps
  // two processes off each other's file.
  const fs::path temp = file.parent_path() / (file.filename().string() + "." + std::to_string(::getpid()) + ".new");
  ::unlink(temp.c_str());
  {
    const UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) return false;
    // Complete and synced before it is linked, so the final name does not show a half-written key.
    if (::write(fd.Get(), bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) || ::fsync(fd.Get()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  // link fails when the name exists, where rename would replace a key already in use. errno is
  // saved because unlink may change it.
  const int linked = ::link(temp.c_str(), file.c_str());
  const int linkError = errno;
  ::unlink(temp.c_str());
  return linked == 0 || linkError == EEXIST;
}

bool IsHexText(std::string_view text) {
  if (text.size() % 2 != 0) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

fs::path CPasswordProtector::DefaultKeyFile() {
  fs::path base;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data != nullptr && *data != '\0') {
    base = data;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "kelmorad" / "private" / "quicksearch.key";
}

CPasswordProtector::CPasswordProtector(fs::path keyFile) : m_keyFile(std::move(keyFile)) {}

bool CPasswordProtector::IsProtectedForm(std::string_view stored) { return stored.rfind(kPrefix, 0) == 0; }

bool CPasswordProtector::LoadKey(std::string& key, bool create) {
  if (m_keyFile.empty()) return false;
  const fs::path folder = m_keyFile.parent_path();
  if (create) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    // The last folder is made separately to give it mode 0700 from the start. An existing one is
    // accepted here and judged by IsPrivateFolder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (!IsPrivateFolder(folder)) return false;
  if (ReadKeyFile(m_keyFile, key)) return true;
  // Only a missing file leads to a new key. One that exists but was refused stays untouched, since
  // replacing it would lose the passwords stored under it.
  if (!create || ::access(m_keyFile.c_str(), F_OK) == 0 || errno != ENOENT) return false;
  return CreateKeyFile(m_keyFile) && ReadKeyFile(m_keyFile, key);
}

bool CPasswordProtector::Protect(std::string_view plain, std::string& stored) {
  stored.clear();
  if (plain.empty()) return true;
  std::string key;
  if (!LoadKey(key, true)) return false;
  // GCM must not see the same nonce twice under one key, so each call draws a new one; equal
  // passwords therefore give different texts.
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
  const CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  const std::string aad = AssociatedData();
  // GCM keeps the length of the text: 8 characters take 12 + 8 + 16 = 36 bytes, 72 hex digits
  // after the prefix.
  std::string out(kNonceSize + plain.size() + kTagSize, '\0');
  std::copy(nonce, nonce + kNonceSize, out.begin());
  int length = 0;
  auto* cipherText = reinterpret_cast<unsigned char*>(out.data() + kNonceSize);
  // The nonce length must be set before the nonce is passed, hence two init calls. The update
  // without output feeds the associated data; the next one overwrites `length` with the
  // ciphertext's length.
  bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                               nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), cipherText, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1;
  int tail = 0;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipherText + length, &tail) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipherText + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return false;
  stored = kPrefix + HexEncode(out);
  OPENSSL_cleanse(out.data(), out.size());
  return true;
}

CPasswordProtector::Result CPasswordProtector::Unprotect(std::string_view stored, std::string& plain) {
  plain.clear();
  if (!IsProtectedForm(stored)) {
    plain.assign(stored);
    return Result::Plain;
  }
  const std::string_view hex = stored.substr(std::char_traits<char>::length(kPrefix));
  // At least 28 bytes (56 digits) are needed, so the subtraction for `textSize` cannot wrap below
  // zero. Small hex letters are refused as well.
  if (!IsHexText(hex) || hex.size() / 2 < kNonceSize + kTagSize) return Result::Failed;
  const std::string bytes = HexDecode(hex);
  std::string key;
  if (!LoadKey(key, false)) return Result::Failed;
  const std::size_t textSize = bytes.size() - kNonceSize - kTagSize;
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* cipherText = nonce + kNonceSize;
  std::string tag = bytes.substr(kNonceSize + textSize);
  const CipherContext ctx(EVP_CIPHER_CTX_new());
  const std::string aad = AssociatedData();
  std::string out(textSize + 16, '\0');
  int length = 0, tail = 0;
  // The tag has to be set before the final call, which succeeds only when it matches. Until then
  // the decrypted bytes are unverified, so they stay in `out` and are wiped on failure.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nonce) ==
          1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, cipherText,
                        static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &tail) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return Result::Failed;
  }
  out.resize(static_cast<std::size_t>(length + tail));
  plain = std::move(out);
  return Result::Decrypted;
}

void LoadQuickSearchCredentials(std::string& userName, std::string& password) {
  userName = ToolValue("Settings\\", "username").ReadString("");
  const std::string stored = ToolValue("Settings\\", "password").ReadString("");
  CPasswordProtector().Unprotect(stored, password);
}

bool StoreQuickSearchCredentials(const std::string& userName, const std::string& password) {
  ToolValue("Settings\\", "username").SetString(userName);
  std::string stored;
  const bool ok = CPasswordProtector().Protect(password, stored);
  // Written even after a failure: `stored` is then empty, so the old password does not remain
  // beside the new user name.
  ToolValue("Settings\\", "password").SetString(stored);
  return ok;
}
