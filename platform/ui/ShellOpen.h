#pragma once
// Opening a web address or a document with the desktop's program for it
// (xdg-open), started with an argument list, never through a shell. Only
// http and https addresses and files that exist are opened: a text from a
// setting or a reply can never start a program of its choosing or pass an
// option to the opener.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The argument the opener gets for `target1252`: an http(s) address with a
// host (normalised, percent-encoded), or the absolute Linux path of an
// existing regular file (a Windows path or a file:// URL, mapped as every
// path is); nothing for anything else (other schemes, missing files,
// folders, empty text).
std::optional<std::string> ShellOpenArgument(std::string_view target1252);

// Starts the opener on ShellOpenArgument(target1252) and does not wait for
// it. False when the target is refused or the opener could not be started.
bool ShellOpen(std::string_view target1252);

// The opener program ("xdg-open" found on PATH by default); tests put a
// recording script here. Returns the one before.
std::string SetShellOpenProgram(std::string program);
// The opener program now in use (as set, not looked up).
std::string ShellOpenProgram();

}  // namespace platform
