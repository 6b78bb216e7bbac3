#pragma once
// File utilities of the setups: the guarded deletion of folder trees (only
// below folders registered as the installation's own), a string list kept in
// key order, a text helper, and running a tool hidden while its output is
// collected.
//
// Paths are Windows-1252 texts with "\" or "/" separators (mapped with
// platform::MapWindowsPath when the disk is touched).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DeletionGuard.h"

// --- registered paths: folders below which files may be deleted at all (the
// deletion guard, foundation/DeletionGuard.h, with IsRegisteredPath and
// ForceDeleteFile).

// Adds `folder` to the deletable locations ("/" turned into "\", an entry
// that is there already not added again).
inline void RegisterPath(std::string_view folder) { AddDeletableLocation(folder); }

// --- folder deletion

// Deletes the contents of `folder`: every file below it (except those whose
// upper-cased path contains the upper-cased text of one of `exclusions`,
// when given) is deleted with ForceDeleteFile, then every sub-folder
// below which no file is left is removed, deepest first. Folders are never
// followed through links. Files that stay (excluded, outside the registered
// folders, or not deletable) keep their folders. Their paths are appended to
// `notDeleted` when given. Always true.
bool DeleteFolderContents(std::string_view folder, const std::vector<std::string>* exclusions,
                          std::vector<std::string>* notDeleted = nullptr);
// DeleteFolderContents, then RemoveFolder on the folder itself.
bool DeleteFolder(std::string_view folder, const std::vector<std::string>* exclusions,
                  std::vector<std::string>* notDeleted = nullptr);
// Removes the empty folder `folder`; false when it is not empty, missing or
// a link.
bool RemoveFolder(std::string_view folder);

// --- texts

// A list of values kept in the byte order of a second list of keys.
class CSortedStringArray {
 public:
  // Inserts value and key at the first position whose key is not less than
  // `key` (so before entries with an equal key). Returns the position.
  std::size_t InsertSorted(std::string value, std::string key);
  std::size_t GetSize() const { return m_values.size(); }
  const std::string& GetAt(std::size_t index) const { return m_values[index]; }
  const std::string& GetKeyAt(std::size_t index) const { return m_keys[index]; }

 private:
  std::vector<std::string> m_values;
  std::vector<std::string> m_keys;
};

// `text` becomes the part after the first occurrence of `token`; empty when
// the token does not occur.
void RemoveThroughToken(std::string& text, std::string_view token);

// --- captured runs

// Results of RunProgramCaptured besides the program's own exit code.
inline constexpr int kCapturedNoPipe = -5;      // the output pipe could not be made
inline constexpr int kCapturedNotStarted = -1;  // the program could not be started
inline constexpr int kCapturedNoExitCode = -2;  // its exit code could not be read

// Runs argv hidden in `workingFolder` (created first when missing; empty:
// this process's folder) with standard output and error into one pipe, and
// appends everything the program writes to `output`, in order. Waits at most
// `timeoutSeconds` (0 or less: no limit), calling `perCycle` about every
// 500 ms; a program still running then is killed. Returns its exit code, 259
// when it was killed for the time, or one of the negative results above.
int RunProgramCaptured(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder,
                       std::string& output, int timeoutSeconds, const std::function<void()>& perCycle = {});
