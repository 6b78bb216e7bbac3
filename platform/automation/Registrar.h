#pragma once
// Registrar scripts: the texts a server program carries to write and remove
// its registry entries (class, ProgIDs, AppID, local server path).
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {D8DFA2CB-F450-4308-B770-6CCECF732DDE} = s 'Some Class'
//           {
//               val AppID = s '%APPID%'
//               LocalServer32 = s '%MODULE%'
//           }
//       }
//   }
//
// A script is a list of roots (HKCR, HKCU, HKLM or their long names), each
// with a braced list of keys. A key is: an optional mark, its name, an
// optional "= type 'default value'", an optional braced body of subkeys and
// named values ("val Name = type 'data'"). Names are bare words, quoted
// texts or a braced GUID. Types: s (text), d (32-bit number, decimal or
// 0x-hex). Quoted texts use '' for a quote. "%NAME%" anywhere in a name or
// text is replaced from the caller's table ("%%" is one "%"); an unknown
// name is an error. Marks, keywords and root names ignore letter case.
//
// Marks: NoRemove (kept: created when missing, never deleted), ForceRemove
// (replaced: after registration it holds exactly what the script lists,
// deleted whole on removal),
// Delete (deleted whole on registration, untouched on removal). Unmarked
// keys and every value are written on registration and deleted on removal;
// an unmarked key that still holds subkeys of others after its own are gone
// stays, without the values the script wrote.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace platform {

class CRegistrarScript {
 public:
  enum class Mark { None, NoRemove, ForceRemove, Delete };

  struct Value {
    std::string name;  // empty: the key's default value
    std::uint32_t type = REG_SZ;
    std::string data;  // as stored: a text with its NUL, a number as 4 bytes
  };
  struct Key {
    Mark mark = Mark::None;
    std::string name;
    std::vector<Value> values;
    std::vector<Key> subkeys;
  };
  struct Root {
    RegRoot root = HKEY_CLASSES_ROOT;
    std::vector<Key> keys;
  };

  // Parses `text` (Windows-1252) with the replacements (names without the
  // "%", e.g. "MODULE"). False with the line and reason in `error`.
  bool Parse(std::string_view text, const std::map<std::string, std::string>& replacements, std::string& error);

  // Writes the entries (stops at the first failure and returns it). A key is
  // never deleted to be written again: a replaced key gets its new content
  // first and loses what the script does not list afterwards, and values that
  // already hold their data are left alone, so a program that registers at
  // every start never leaves its class missing for a caller looking it up.
  RegResult Register() const;
  // Removes the entries the script owns; entries already gone are no
  // failure. Goes on past failures and returns the first.
  RegResult Unregister() const;

  const std::vector<Root>& Roots() const { return m_roots; }

 private:
  std::vector<Root> m_roots;
};

// Parses and runs a script in one step (`reg`: register, else remove).
RegResult RunRegistrarScript(std::string_view text, const std::map<std::string, std::string>& replacements,
                             bool reg, std::string& error);

}  // namespace platform
