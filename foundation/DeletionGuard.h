#pragma once
// The deletion guard: a program registers the folders below which it may
// delete files; ForceDeleteFile refuses every other path. The quick-search
// tool registers none; the setups register their installation folder before
// they empty folders of it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Adds `folder` (Windows-1252, "\" or "/") to the deletable locations, once:
// a text that is there already (compared after turning "/" into "\") is not
// added again. Thread-safe.
void AddDeletableLocation(std::string_view folder);
void ClearDeletableLocations();
// The registered locations, in the order registered.
std::vector<std::string> GetDeletableLocations();
// Who hears about a refused path (the programs with windows show a message
// box; the default writes the message to standard error).
void SetDeletionRefusalHandler(std::function<void(const std::string& message)> handler);
// The message for a refused path (German, as the guard shows it).
std::string DeletionRefusalMessage(std::string_view path);

// True when `path` lies below one of the deletable locations: both taken as
// absolute paths after mapping, no ".." component in `path`, the links in the
// folders on both paths resolved (so a link inside a location cannot lead out
// of it), and the location a whole-folder prefix of it ("/opt/K" does not
// cover "/opt/Kx/a"). Paths of 5 characters or fewer are refused, and so is a
// location itself. A refusal is reported to the handler.
bool IsRegisteredPath(std::string_view path);

// Deletes the file `path` when IsRegisteredPath allows it (a symbolic link is
// removed itself, never followed; a read-only file is deleted as any other).
// Returns non-zero when the file was deleted, 0 when refused or failed.
int ForceDeleteFile(std::string_view path);
// The same, for callers that hold the path as a value.
int DeleteFileByValue(std::string path);

// The address the refusal message asks users to write to.
inline constexpr const char* kSupportEmailAddress = "support@dravelmonsen.de";
