/*
 * Turns a script text into a tree of roots, keys and values, then walks that tree to write or
 * remove registry entries. The parser looks one token ahead and descends one call per nesting
 * level. The registry is touched only after the whole text has parsed, so a syntax error changes
 * nothing there. Writing adds content from a key downwards and prunes afterwards, while removal
 * works from the innermost subkeys upwards. Parse must succeed before Register or Unregister has
 * anything to do, and both leave the tree as it is.
 */
#include "platform/automation/Registrar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/text/Cp1252.h"

namespace platform {
namespace {

struct Token {
  // Quoted and Word stay apart because only a bare word can act as a mark, as val or as a type;
  // 'val' in quotes is an ordinary key name.
  enum Kind { Word, Quoted, Open, Close, Equals, End } kind = End;
  std::string text;
  // The line the token starts on, which error messages report.
  int line = 1;
};

// isxdigit is undefined for negative values, so a char above 0x7F must go through unsigned char
// first.
bool IsHexOrDash(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '-'; }

// Between calls m_token holds the next token not yet consumed. A grammar method that returns true
// has moved past its own part; one that returns false has left its reason in error, and its
// callers just pass the false on.
class Parser {
 public:
  // Both arguments are kept by reference, so the text and the table must outlive the parser.
  Parser(std::string_view text, const std::map<std::string, std::string>& replacements)
      : m_text(text), m_replacements(replacements) {}

  bool Run(std::vector<CRegistrarScript::Root>& roots) {
    // Loads the first token. A text that is empty or all blanks gives End at once, and so succeeds
    // with no roots.
    if (!Advance()) return false;
    while (m_token.kind != Token::End) {
      CRegistrarScript::Root root;
      if (m_token.kind != Token::Word || !ParseRegRoot(m_token.text, root.root)) return Fail("expected a root key");
      if (!Advance() || !Expect(Token::Open, "'{' after the root") || !KeyList(root.keys)) return false;
      roots.push_back(std::move(root));
    }
    return true;
  }

  std::string error;

 private:
  bool Fail(const std::string& what) {
    // The first message is kept, so a later failure cannot hide the original cause.
    if (error.empty()) error = "line " + std::to_string(m_token.line) + ": " + what;
    return false;
  }

  bool Expect(Token::Kind kind, const char* what) {
    if (m_token.kind != kind) return Fail(std::string("expected ") + what);
    return Advance();
  }

  static bool IsKeyword(const std::string& word, const char* keyword) {
    return MakeUpper1252(word) == MakeUpper1252(keyword);
  }

  // The keys of a root up to the closing brace.
  bool KeyList(std::vector<CRegistrarScript::Key>& keys) {
    for (;;) {
      if (m_token.kind == Token::Close) return Advance();
      if (m_token.kind == Token::End) return Fail("missing '}'");
      if (m_token.kind != Token::Word && m_token.kind != Token::Quoted) return Fail("expected a key name");
      // Directly below a root there is no key to hold a value, so a bare val is refused here
      // instead of becoming a key name.
      if (m_token.kind == Token::Word && IsKeyword(m_token.text, "val")) return Fail("value outside a key");
      CRegistrarScript::Key key;
      if (!KeyEntry(key)) return false;
      keys.push_back(std::move(key));
    }
  }

  bool KeyEntry(CRegistrarScript::Key& key) {
    // Whether a mark word is a mark depends on the token after it. "Delete Foo" marks Foo, while
    // "Delete { }" or "Delete = s 'x'" describes a key named Delete.
    if (m_token.kind == Token::Word) {
      CRegistrarScript::Mark mark = CRegistrarScript::Mark::None;
      if (IsKeyword(m_token.text, "NoRemove")) mark = CRegistrarScript::Mark::NoRemove;
      if (IsKeyword(m_token.text, "ForceRemove")) mark = CRegistrarScript::Mark::ForceRemove;
      if (IsKeyword(m_token.text, "Delete")) mark = CRegistrarScript::Mark::Delete;
      if (mark != CRegistrarScript::Mark::None) {
        // Copied because Advance overwrites m_token, and the word may still turn out to be the
        // key's name.
        const std::string word = m_token.text;
        if (!Advance()) return false;
        if (m_token.kind == Token::Word || m_token.kind == Token::Quoted) {
          key.mark = mark;
        } else {
          return Named(key, word);  // a key that is merely called so
        }
      }
    }
    const std::string name = m_token.text;
    if (!Advance()) return false;
    return Named(key, name);
  }

  // Expects m_token to be on the token after the name. Handles the optional default value first,
  // then the optional body.
  bool Named(CRegistrarScript::Key& key, const std::string& name) {
    // A key name is one level of the tree, so a backslash, which would make it a path, is refused.
    // The name can be empty through '' or a replacement with empty text.
    if (name.empty() || name.find('\\') != std::string::npos) return Fail("bad key name '" + name + "'");
    key.name = name;
    if (m_token.kind == Token::Equals) {
      CRegistrarScript::Value value;
      if (!Advance() || !TypedData(value)) return false;
      // The value's name was left empty, which makes it the key's default value.
      key.values.push_back(std::move(value));
    }
    // Without a body the key ends here, and the current token is left for the caller's loop.
    if (m_token.kind != Token::Open) return true;
    if (!Advance()) return false;
    for (;;) {
      if (m_token.kind == Token::Close) return Advance();
      if (m_token.kind == Token::Word && IsKeyword(m_token.text, "val")) {
        CRegistrarScript::Value value;
        if (!Advance()) return false;
        if (m_token.kind != Token::Word && m_token.kind != Token::Quoted) return Fail("expected a value name");
        value.name = m_token.text;
        if (!Advance() || !Expect(Token::Equals, "'=' after the value name") || !TypedData(value)) return false;
        key.values.push_back(std::move(value));
        continue;
      }
      if (m_token.kind == Token::End) return Fail("missing '}'");
      if (m_token.kind != Token::Word && m_token.kind != Token::Quoted) return Fail("expected a key name");
      CRegistrarScript::Key sub;
      if (!KeyEntry(sub)) return false;
      key.subkeys.push_back(std::move(sub));
    }
  }

  // Starts on the type word and ends on the token after the data. The number type takes its data
  // bare or quoted; the text type insists on quotes.
  bool TypedData(CRegistrarScript::Value& value) {
    if (m_token.kind != Token::Word) return Fail("expected a value type");
    const std::string type = MakeUpper1252(m_token.text);
    if (!Advance()) return false;
    if (m_token.kind != Token::Quoted && m_token.kind != Token::Word) return Fail("expected the value's data");
    const std::string data = m_token.text;
    if (type == "S") {
      if (m_token.kind != Token::Quoted) return Fail("a text must be quoted");
      value.type = REG_SZ;
      // The NUL is part of the stored data, so 'ab' becomes 3 bytes. WriteKey compares these bytes
      // with what the registry holds.
      value.data = data + '\0';
    } else if (type == "D") {
      char* end = nullptr;
      const unsigned long long number = std::strtoull(data.c_str(), &end, 0);
      // *end catches trailing characters such as "12x". A number too large for strtoull comes back
      // as the largest 64-bit value and fails the range test. The minus needs its own test because
      // strtoull negates modulo 2^64: "-18446744073709551615" would come back as 1.
      if (data.empty() || *end != '\0' || number > 0xFFFFFFFFull || data[0] == '-') return Fail("bad number");
      value.type = REG_DWORD;
      // Lowest byte first: 0x1234 is stored as 34 12 00 00.
      for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    } else {
      return Fail("unknown value type '" + type + "'");
    }
    return Advance();
  }

  // Expands in one pass into a separate string, so inserted text is not scanned again and a '%'
  // inside a replacement stays literal. With X = "1", "a%%b%X%" becomes "a%b1". On failure the
  // text is unchanged.
  bool Replace(std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        out.push_back(text[i]);
        continue;
      }
      const std::size_t end = text.find('%', i + 1);
      if (end == std::string::npos) return Fail("unclosed '%'");
      const std::string name = text.substr(i + 1, end - i - 1);
      if (name.empty()) {
        out.push_back('%');
      } else {
        const auto found = m_replacements.find(name);
        if (found == m_replacements.end()) return Fail("no replacement for %" + name + "%");
        out += found->second;
      }
      // Continues from the closing '%'; the loop's own increment steps over it.
      i = end;
    }
    text = std::move(out);
    return true;
  }

  // Reads the next token into m_token. Reaching the end of the text is a success with kind End, so
  // each grammar method decides whether an end is allowed at its place.
  bool Advance() {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (m_pos < m_text.size() && blank(m_text[m_pos])) {
      if (m_text[m_pos] == '\n') ++m_line;
      ++m_pos;
    }
    m_token = Token();
    m_token.line = m_line;
    if (m_pos >= m_text.size()) return true;
    const char c = m_text[m_pos];
    if (c == '{') {
      // A braced GUID is a name, not the start of a body.
      if (m_pos + 37 < m_text.size() && m_text[m_pos + 37] == '}') {
        // A GUID has 32 hex digits and 4 dashes, 36 characters between braces at offsets 0 and 37.
        // The braces stay in the token's text, 38 characters in all.
        bool guid = true;
        for (std::size_t i = 1; i <= 36 && guid; ++i) guid = IsHexOrDash(m_text[m_pos + i]);
        if (guid) {
          m_token.kind = Token::Word;
          m_token.text = std::string(m_text.substr(m_pos, 38));
          m_pos += 38;
          return true;
        }
      }
      m_token.kind = Token::Open;
      ++m_pos;
      return true;
    }
    if (c == '}' || c == '=') {
      m_token.kind = c == '}' ? Token::Close : Token::Equals;
      ++m_pos;
      return true;
    }
    if (c == '\'') {
      std::string text;
      for (++m_pos;; ++m_pos) {
        // m_token.line was set before the scan, so the message points at the opening quote, not at
        // the end of the text.
        if (m_pos >= m_text.size()) return Fail("unclosed quote");
        // Quoted texts may span lines; counting here keeps the line numbers of later tokens right.
        if (m_text[m_pos] == '\n') ++m_line;
        if (m_text[m_pos] == '\'') {
          // A doubled quote adds one quote and the text goes on: 'it''s' gives it's.
          if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
            text.push_back('\'');
            ++m_pos;
            continue;
          }
          ++m_pos;
          break;
        }
        text.push_back(m_text[m_pos]);
      }
      m_token.kind = Token::Quoted;
      m_token.text = std::move(text);
      return Replace(m_token.text);
    }
    // The current character is none of the delimiters handled above, so the word has at least one
    // character and the scan moves forward.
    std::size_t end = m_pos;
    while (end < m_text.size() && !blank(m_text[end]) && m_text[end] != '{' && m_text[end] != '}' &&
           m_text[end] != '=' && m_text[end] != '\'') {
      ++end;
    }
    m_token.kind = Token::Word;
    m_token.text = std::string(m_text.substr(m_pos, end - m_pos));
    m_pos = end;
    // Replacement comes after the word is cut out, so a replacement with blanks or braces still
    // yields a single token.
    return Replace(m_token.text);
  }

  std::string_view m_text;
  const std::map<std::string, std::string>& m_replacements;
  std::size_t m_pos = 0;
  int m_line = 1;
  Token m_token;
};

bool SameName(std::string_view a, std::string_view b) { return MakeUpper1252(a) == MakeUpper1252(b); }

// Brings `key` below `parent` to what the script says without deleting it
// first, so that a caller reading it meanwhile (another program creating an
// object while this one starts) finds the old or the new content, never
// nothing. Values that already hold the data are not written again. Below a
// replaced (ForceRemove) key, `exact`, whatever the script does not list is
// removed after the listed content is in place.
RegResult WriteKey(RegistryKey& parent, const CRegistrarScript::Key& key, bool exact) {
  if (key.mark == CRegistrarScript::Mark::Delete) {
    // Nothing listed inside a Delete key is written, and a key already absent counts as done.
    const RegResult result = parent.DeleteTree(key.name);
    return result == RegResult::NotFound ? RegResult::Ok : result;
  }
  // Once set, exact passes down to every subkey, even one marked NoRemove.
  exact = exact || key.mark == CRegistrarScript::Mark::ForceRemove;
  RegistryKey self;
  if (RegResult result = parent.CreateSubKey(key.name, self); result != RegResult::Ok) return result;
  // A snapshot from before any write. It serves both to skip unchanged values and, later, to find
  // unlisted ones; values added in between are listed anyway.
  std::vector<RegValueData> present;
  if (RegResult result = self.EnumValues(present); result != RegResult::Ok) return result;
  for (const CRegistrarScript::Value& value : key.values) {
    const bool same = std::any_of(present.begin(), present.end(), [&](const RegValueData& p) {
      // Type and bytes must both match, so equal bytes under another type are written again.
      return SameName(p.name, value.name) && p.type == value.type && p.data == value.data;
    });
    if (same) continue;
    if (RegResult result = self.SetValue(value.name, value.type, value.data); result != RegResult::Ok) return result;
  }
  for (const CRegistrarScript::Key& sub : key.subkeys) {
    if (RegResult result = WriteKey(self, sub, exact); result != RegResult::Ok) return result;
  }
  if (!exact) return RegResult::Ok;
  // If the key held A and B and the script lists B and C, C has been written by now and only A is
  // deleted.
  for (const RegValueData& p : present) {
    const bool listed = std::any_of(key.values.begin(), key.values.end(),
                                    [&](const CRegistrarScript::Value& v) { return SameName(p.name, v.name); });
    if (listed) continue;
    if (RegResult result = self.DeleteValue(p.name); result != RegResult::Ok && result != RegResult::NotFound) {
      return result;
    }
  }
  std::vector<std::string> subkeys;
  if (RegResult result = self.EnumKeys(subkeys); result != RegResult::Ok) return result;
  for (const std::string& name : subkeys) {
    const bool listed = std::any_of(key.subkeys.begin(), key.subkeys.end(), [&](const CRegistrarScript::Key& k) {
      // A subkey marked Delete does not count as listed, so it is not protected from the pruning.
      return k.mark != CRegistrarScript::Mark::Delete && SameName(name, k.name);
    });
    if (listed) continue;
    if (RegResult result = self.DeleteTree(name); result != RegResult::Ok && result != RegResult::NotFound) {
      return result;
    }
  }
  return RegResult::Ok;
}

// Keeps the first real failure and lets the walk go on. Ok, NotFound, Failed, Ok ends as Failed.
void Note(RegResult& first, RegResult result) {
  if (first == RegResult::Ok && result != RegResult::Ok && result != RegResult::NotFound) first = result;
}

RegResult RemoveKey(RegistryKey& parent, const CRegistrarScript::Key& key) {
  RegResult first = RegResult::Ok;
  switch (key.mark) {
    case CRegistrarScript::Mark::Delete: return RegResult::Ok;
    // The whole tree goes, including content the script never listed.
    case CRegistrarScript::Mark::ForceRemove: Note(first, parent.DeleteTree(key.name)); return first;
    default: break;
  }
  RegistryKey self;
  const RegResult opened = parent.OpenSubKey(key.name, self);
  if (opened != RegResult::Ok) return opened == RegResult::NotFound ? RegResult::Ok : opened;
  // Subkeys go first, because DeleteKey below answers HasSubKeys while some remain.
  for (const CRegistrarScript::Key& sub : key.subkeys) Note(first, RemoveKey(self, sub));
  for (const CRegistrarScript::Value& value : key.values) Note(first, self.DeleteValue(value.name));
  // A NoRemove key stops here: its listed subkeys and values have been handled, but the key itself
  // stays.
  if (key.mark == CRegistrarScript::Mark::None) {
    const RegResult deleted = parent.DeleteKey(key.name);
    if (deleted != RegResult::HasSubKeys) Note(first, deleted);  // others' subkeys keep it
  }
  return first;
}

}  // namespace

bool CRegistrarScript::Parse(std::string_view text, const std::map<std::string, std::string>& replacements,
                             std::string& error) {
  Parser parser(text, replacements);
  std::vector<Root> roots;
  if (!parser.Run(roots)) {
    error = parser.error;
    return false;
  }
  // Replaced only after a full parse, so a failed one leaves the earlier script in place.
  m_roots = std::move(roots);
  return true;
}

// Entries written before a failure stay. A repeated run passes over values that already match and
// carries on with the rest.
RegResult CRegistrarScript::Register() const {
  for (const Root& root : m_roots) {
    RegistryKey top;
    if (RegResult result = RegistryKey::Create(root.root, "", top); result != RegResult::Ok) return result;
    for (const Key& key : root.keys) {
      if (RegResult result = WriteKey(top, key, false); result != RegResult::Ok) return result;
    }
  }
  return RegResult::Ok;
}

RegResult CRegistrarScript::Unregister() const {
  RegResult first = RegResult::Ok;
  for (const Root& root : m_roots) {
    RegistryKey top;
    // Opens instead of creating, so a removal does not bring a root into being. A missing root is
    // skipped without counting as a failure.
    const RegResult opened = RegistryKey::Open(root.root, "", top);
    if (opened != RegResult::Ok) {
      Note(first, opened);
      continue;
    }
    for (const Key& key : root.keys) Note(first, RemoveKey(top, key));
  }
  return first;
}

// A parse failure returns Failed with the parser's line and reason. When the registry work fails,
// the text is general and the returned code tells the cause. On success the error string is not
// touched.
RegResult RunRegistrarScript(std::string_view text, const std::map<std::string, std::string>& replacements,
                             bool reg, std::string& error) {
  CRegistrarScript script;
  if (!script.Parse(text, replacements, error)) return RegResult::Failed;
  const RegResult result = reg ? script.Register() : script.Unregister();
  if (result != RegResult::Ok) error = reg ? "registration failed" : "unregistration failed";
  return result;
}

}  // namespace platform
