#pragma once
// Desktop entry files (".desktop", freedesktop Desktop Entry format 1.4): the
// Start-menu, autostart and Internet shortcuts of the install helper.
//
// Texts here are UTF-8, as the format requires; the install helper converts
// from Windows-1252. Every value is escaped on the way out, so no text (a
// description with a newline, a path with "$" or "%") can add a key or change
// the command that a launcher runs.
#include <string>
#include <string_view>
#include <vector>

// What a shortcut file holds. Written as the group "[Desktop Entry]" with
// Type=Application, Name, Comment (when not empty), TryExec (when set), Exec,
// Terminal=false and Categories (when there are any).
struct CDesktopEntry {
  std::string m_name;                    // the menu text
  std::string m_comment;                 // the tool tip; may be empty
  std::vector<std::string> m_exec;       // the program and its arguments, unquoted
  std::string m_tryExec;                 // a program that must exist for the entry to show; may be empty
  std::vector<std::string> m_categories;  // the menu's categories ("Office"); names of letters, digits and "-" only
};

// A string value escaped as the format wants: "\" as "\\", newline, tab and
// carriage return as "\n", "\t", "\r", and a leading blank as "\s" (values
// are trimmed when read). Other control characters are dropped.
std::string EscapeDesktopString(std::string_view text);

// The reverse of EscapeDesktopString (unknown escapes keep their character).
std::string UnescapeDesktopString(std::string_view value);

// The Exec value of an argument list, before string escaping: each argument
// holding a reserved character (blank, quote, "\", "$", "%", ...) or empty
// is put in double quotes with '"', '`', '$' and '\' backslash-escaped; every
// "%" becomes "%%" so that no argument is read as a field code.
std::string FormatExecLine(const std::vector<std::string>& argv);

// The argument list of an Exec value after string unescaping: the reverse of
// FormatExecLine ("%%" becomes "%"; the field codes "%f", "%u", ... are left
// as they stand). False for an unterminated quote or an empty line.
bool ParseExecLine(std::string_view line, std::vector<std::string>& argv);

// The whole file text of `entry` (lines end with "\n").
std::string FormatDesktopEntry(const CDesktopEntry& entry);

// The unescaped value of `key` in the group "[Desktop Entry]" of `text`;
// false when the group or the key is missing. Localised keys ("Name[de]")
// are other keys.
bool GetDesktopEntryValue(std::string_view text, std::string_view key, std::string& value);

// `text` with the value of `key` in the group "[Desktop Entry]" replaced by
// `value` (escaped here), or the key added at the end of that group when it
// is missing; every other line stays as it is. False (and `out` empty) when
// the text has no such group.
bool ReplaceDesktopEntryValue(std::string_view text, std::string_view key, std::string_view value,
                              std::string& out);
