#pragma once
// Small path helpers of the installer's steps.
#include <filesystem>
#include <string>
#include <string_view>

namespace installer_paths {

// The record keys below the registry base (HKLM).
inline constexpr const char* kInstalledFiles = "Server\\InstalledFiles";
inline constexpr const char* kHelpInstalledFiles = "Server\\HelpInstalledFiles";
inline constexpr const char* kShortcuts = "Server\\Shortcuts";

// `folder` with a separator at its end ("/" when it is written the Linux
// way, else "\"); an empty text stays empty.
std::string WithSeparator(std::string_view folder);

// folder + relative: a folder written the Linux way gets the relative part
// the Linux way too ("Server\DictHost.xml" -> "Server/DictHost.xml"), so
// paths in logs and messages read as the machine's own.
std::string Join(std::string_view folder, std::string_view relative);

// The text an install record holds for the path `pathText` (Windows-1252,
// "\" or "/"): absolute, normalised, the Linux form.
std::string RecordText(std::string_view pathText);

// The Linux program file of a program named as on Windows: its last name
// through platform::ProgramFileName ("Server\DictHost.exe" -> .../Server/
// DictHost), found without regard to case, made absolute.
std::filesystem::path ProgramPath(std::string_view programText);

// True when nobody but root and this user can change `folderText` or any
// folder above it: no folder on the way is writable by everyone (a folder
// above may be when it has the sticky bit, as /tmp has), none belongs to
// another user. Folders that do not exist yet are skipped. On false,
// `offending` names the first folder that is not private.
bool IsPrivateFolder(std::string_view folderText, std::string& offending);

// What keeps `folderText` from being an install folder, checked before
// anything is written there:
enum class FolderProblem {
  kNone,
  kOthersMayWrite,  // IsPrivateFolder fails; `offending` is that folder
  kBelowFile,       // the folder, or one above it, is a file; `offending` is that file
  kNotWritable,     // this process cannot create or write the folder; `offending` is
                    // the existing folder that refuses it, `error` the system's code
};
FolderProblem InstallFolderProblem(std::string_view folderText, std::string& offending, int& error);

}  // namespace installer_paths
