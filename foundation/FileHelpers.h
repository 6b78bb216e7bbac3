#pragma once
// Path, folder and date helpers shared by all programs. Paths are Windows-1252
// texts written the Windows way ("C:\Logs\trace.log") or the Linux way; "\"
// and "/" are both separators. Functions that touch the disk map the text
// with platform::MapWindowsPath (drive letters below the drive root) and find
// existing names without regard to case.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Creates the folder `path` and every folder above it that is missing.
// Returns true when the folder exists afterwards (an empty path: true).
bool CreateDirectoryChain(std::string_view path);

// The folder part of `path`: the text before its last separator, empty when
// it has none. With `trailingSeparator` a separator is appended (not to an
// empty result). Separators are "\" unless `forwardSlashes` is set.
std::string ExtractFolder(std::string_view path, bool forwardSlashes = false, bool trailingSeparator = false);

// The part after the last "/" or "\"; the whole path when it has none.
std::string ExtractFileName(std::string_view path);

// folder + name with exactly one separator between them ("\" unless
// `forwardSlashes`); every separator in both parts becomes that kind. An
// empty folder gives the name unchanged.
std::string JoinPath(std::string_view folder, std::string_view name, bool forwardSlashes = false);

// True when `path` names an existing folder.
bool DirectoryExists(std::string_view path);

// True when `path` names an existing entry of any kind (file or folder), so a
// name chosen as unused never collides with anything.
bool FileExists(std::string_view path);

// A file path for `name` that is not in use yet. The folder is taken when it
// does not exist (it is then created) or holds fewer than `maxEntries` files;
// otherwise "folder-2", "folder-3" ... up to "folder-98" are tried the same
// way ("folder-98" is taken unexamined). In the chosen folder the name gets
// "-2", "-3" ... before its last "." (or at its end) until it is free; after
// "-997" the name with "-998" is returned unexamined. The result uses "\".
std::string MakeUniquePath(std::string_view folder, std::string_view name, int maxEntries);

// MakeUniquePath for the folder and name of `path`, with 1000 entries per folder.
std::string MakeUniqueFileName(std::string_view path);

// `when` as local time in strftime `format` ("%Y-%m-%d %H:%M:%S" for logs).
std::string FormatLocalTime(std::time_t when, const char* format);

// Reads the configuration file at `path` (a native path) line by line,
// strips "\r", "\n", tabs and blanks from both ends of every line and joins
// the lines without separator; empty when the file cannot be opened.
std::string ReadConfigFile(const std::string& path);
