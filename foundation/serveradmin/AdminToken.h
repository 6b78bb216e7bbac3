#pragma once
// The administration token: a secret DictHost makes afresh at every start and
// that every syslogin must carry, so that being on the server's machine is not
// enough to administer it (switch features off, restart the server, write the
// quick-search installer): the peer must also be allowed to read the token.
//
// The file: "run/AdminToken" below the server's program folder (the
// installation's Server folder, R/opt/Kelmorad2012/Server/run/AdminToken),
// which the console shares with the server as it shares DictHost.xml. It
// holds the token alone: 64 lower-case hex digits (32 random bytes). Mode
// 0640; its owner is the server's account, its group "kelmorad" (the
// service's group, which the machine's administrators join) when that group
// exists and the server may give the file to it, else the owner's group. It
// is written through a temporary file and a rename, so neither a link at its
// place nor a half-written token is ever followed or read, and it is removed
// when the server stops cleanly.
//
// The console sends the token as the attribute "token" of syslogin. The
// server compares it in constant time; a syslogin without the right token
// gets no answer, as one from another machine. The token never goes to a log,
// an event or an error text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The group that may read the token file when it exists.
inline constexpr const char* kAdminTokenGroup = "kelmorad";
// The attribute of syslogin that carries the token.
inline constexpr const char* kAdminTokenAttribute = "token";
// Hex digits of a token.
inline constexpr std::size_t kAdminTokenLength = 64;

// The token file of the server whose program folder is `programFolder`.
std::filesystem::path AdminTokenPath(const std::filesystem::path& programFolder);

// A new token: 32 bytes from the system's random source as hex digits; empty
// when no random bytes could be had.
std::string MakeAdminToken();

// The token in the file of `programFolder`; nothing when the file cannot be
// read (missing, no right to it) or holds no token (trailing white space is
// ignored).
std::optional<std::string> ReadAdminToken(const std::filesystem::path& programFolder);

// True when `given` is `expected`, compared in time independent of where they
// differ. An empty `expected` matches nothing.
bool AdminTokenMatches(std::string_view expected, std::string_view given);

// The server's token and its file for the server's lifetime.
class CAdminTokenFile {
 public:
  CAdminTokenFile() = default;
  // Removes the file when this object wrote it.
  ~CAdminTokenFile();
  CAdminTokenFile(const CAdminTokenFile&) = delete;
  CAdminTokenFile& operator=(const CAdminTokenFile&) = delete;

  // Makes a new token and writes it to the file of `programFolder` (the
  // folder "run" is made, mode 0750, when missing; one that is a link or no
  // folder is refused). False with a reason (never holding the token) when
  // it failed; the token is then empty, so that no syslogin succeeds.
  bool Create(const std::filesystem::path& programFolder, std::string& reason);
  // Removes the file now (when this object wrote it).
  void Remove();

  const std::string& Token() const { return m_token; }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::string m_token;
  std::filesystem::path m_path;
  bool m_written = false;
};
