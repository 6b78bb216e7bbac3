#pragma once
// The console's side of the server's administration token
// (foundation/serveradmin/AdminToken.h): reading it for a login and, when that is not
// possible, telling why, so that the console can say what to do instead of
// asking for a server that runs.
#include <filesystem>
#include <string>

struct CLoginToken {
  enum class State {
    Ok,          // `token` holds it
    Missing,     // no file (the server did not write one, or stopped)
    Unreadable,  // the file (or its folder) may not be read by this user
    Invalid,     // a file that holds no token
  };
  State state = State::Missing;
  std::string token;
  std::filesystem::path path;  // the token file
  std::string reason;          // Unreadable/Invalid: what went wrong (English, for logs)
  int error = 0;               // Missing/Unreadable: the system's error code (errno)

  // Reads the token file of the server whose program folder is `folder`.
  static CLoginToken Read(const std::filesystem::path& folder);
};
