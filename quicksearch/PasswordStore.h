#pragma once
// The intranet login of the quick-search tool and how its password is kept.
//
// The password is stored protected for the current user: encrypted with
// AES-256-GCM under a random key that only this user can read (a 32-byte key
// file, mode 0600, in a folder of mode 0700), bound to the user id. The
// stored form is the text
//
//   "KQP1:" + hex(12-byte nonce + ciphertext + 16-byte tag)
//
// in the user hive's value `password` under the tool's `Settings\`. Only this
// form is ever decrypted; a value without the "KQP1:" prefix is a plain
// password from an earlier installation, used as it stands and stored
// protected at the next write. A protected value that does not decrypt (an
// other user's, another key) gives an empty password, so the tool asks again.
// The plain password is never written to a file, a log or an error text.
#include <filesystem>
#include <string>
#include <string_view>

class CPasswordProtector {
 public:
  static constexpr const char* kPrefix = "KQP1:";

  // $XDG_DATA_HOME/kelmorad/private/quicksearch.key (XDG_DATA_HOME defaults
  // to ~/.local/share); empty when neither variable is set.
  static std::filesystem::path DefaultKeyFile();

  explicit CPasswordProtector(std::filesystem::path keyFile = DefaultKeyFile());

  // `plain` in the stored form, creating the key file (and its folder) when
  // there is none. False (and `stored` empty) when no key can be had: a key
  // file or folder that others may read or that belongs to someone else is
  // refused, never repaired. An empty password is stored as the empty text.
  bool Protect(std::string_view plain, std::string& stored);

  enum class Result {
    Plain,      // no prefix: `plain` is the value itself
    Decrypted,  // the protected form, decrypted
    Failed,     // the protected form that this user's key does not open: `plain` is empty
  };
  Result Unprotect(std::string_view stored, std::string& plain);

  static bool IsProtectedForm(std::string_view stored);

 private:
  bool LoadKey(std::string& key, bool create);

  std::filesystem::path m_keyFile;
};

// Reads `username` and `password` under the tool's `Settings\` (user hive).
void LoadQuickSearchCredentials(std::string& userName, std::string& password);
// Writes both, the password in the protected form. False when the password
// could not be protected; nothing of it is stored then (the value is emptied).
bool StoreQuickSearchCredentials(const std::string& userName, const std::string& password);
