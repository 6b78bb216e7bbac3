#pragma once
// Windows paths as they stand in data and settings ("C:\Kelmorad2012.log",
// "Help\Client\Index.htm") turned into Linux paths. Every file call that takes
// such a text goes through MapWindowsPath, so the mapping lives in one place.
//
// Drives: "X:" maps to the folder "drive-x" (lower-case letter) below the drive
// root. The drive root is the environment variable KELMORAD_DRIVE_ROOT when it
// is set and not empty, else "$XDG_DATA_HOME/kelmorad" (XDG_DATA_HOME defaults
// to "$HOME/.local/share"). So with nothing set, "C:\Kelmorad2012.log" is
// "~/.local/share/kelmorad/drive-c/Kelmorad2012.log". The variable is read on
// every call, so tests can point it at a temporary folder.
//
// Names: texts inside the system are Windows-1252; file names on Linux are
// UTF-8. The mapping converts; NativeTo1252 converts back a found name.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder of the running program (from /proc/self/exe), its case as on
// disk; empty when it cannot be found. Programs keep their files beside it.
std::filesystem::path ProgramFolder();

// The folder that drive letters map below (see above), without trailing slash.
std::filesystem::path DriveRoot();

// Maps a Windows-1252 path text to a Linux path:
// - "\" becomes "/";
// - a drive prefix "X:" (followed by a separator or not) becomes DriveRoot()/drive-x;
// - a path without a drive that starts with "\" or "/" is a Linux absolute
//   path (the folder helpers turn "/" into "\" and back, so both must mean the
//   same);
// - relative paths stay relative; the case of every name is kept.
std::filesystem::path MapWindowsPath(std::string_view path1252);

// The Windows-1252 text of a Linux path (UTF-8 names converted).
std::string NativeTo1252(const std::filesystem::path& path);

// Resolves a path whose names may differ in case from those on disk, as on
// Windows: each name that does not exist as written is matched, without
// regard to case (Windows-1252 casing), against the entries of its folder; an
// exact match always wins, and among several case-insensitive matches the
// first in byte order is taken. Returns the path as found on disk, or `path`
// unchanged when some name has no match at all. Nothing is renamed or created.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& path);

// For opening an existing file or folder for reading: MapWindowsPath, then
// ResolveCaseInsensitive ("Sortword.ini" finds "SortWord.Ini").
std::filesystem::path PathForReading(std::string_view path1252);

// For writing or creating: MapWindowsPath, then the longest leading part that
// exists under another case is taken as found, so writing "Sortword.ini" over
// an existing "SortWord.Ini" replaces that file instead of making a second
// one; names that do not exist yet keep the case they are given.
std::filesystem::path PathForWriting(std::string_view path1252);

}  // namespace platform
