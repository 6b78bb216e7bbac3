#include "client/SearchWordList.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/ClientRegistry.h"

namespace {

std::string ValueName(std::size_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "lastvalue%02u", static_cast<unsigned>(index));
  return name;
}

CRegValue LastValue(std::size_t index) { return client::ClientValue("Search\\", ValueName(index)); }

// The text a stored value reads as (up to its first NUL).
std::string StoredText(const platform::RegValueData& value) {
  return value.data.substr(0, value.data.find('\0'));
}

// Writes the values whose text changes, all in one registry transaction:
// every search saves the list, and each registry commit waits for the disk.
void Store(const std::vector<std::string>& words) {
  platform::RegistryKey key;
  if (!client::ClientValue("Search\\", "").OpenKey(key)) return;
  std::vector<platform::RegValueData> stored;
  key.EnumValues(stored);
  std::vector<platform::RegValueData> changes;
  for (std::size_t i = 0; i < CSearchWordList::kMaxWords; ++i) {
    const std::string name = ValueName(i);
    const std::string& word = i < words.size() ? words[i] : std::string();
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const platform::RegValueData& value) {
      return value.name.size() == name.size() && ::strncasecmp(value.name.c_str(), name.c_str(), name.size()) == 0;
    });
    if (it != stored.end() && it->data.size() <= CRegValue::kMaxReadBytes && StoredText(*it) == word) continue;
    platform::RegValueData value;
    value.name = name;
    value.type = platform::REG_SZ;
    value.data = word + '\0';
    changes.push_back(std::move(value));
  }
  key.SetValues(changes);
}

}  // namespace

void CSearchWordList::Load() {
  m_words.clear();
  for (std::size_t i = 0; i < kMaxWords; ++i) {
    std::string word = LastValue(i).ReadString("");
    if (!word.empty()) m_words.push_back(std::move(word));
  }
}

void CSearchWordList::Save(const std::string& word) {
  if (!word.empty()) {
    m_words.insert(m_words.begin(), word);
    for (std::size_t i = 1; i < m_words.size();) {
      if (m_words[i] == word) {
        m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i));
        continue;  // the entry that moved up is examined at the same place
      }
      ++i;
    }
    if (m_words.size() > kMaxWords) m_words.resize(kMaxWords);
    Store(m_words);
  }
  if (m_words.size() > kMaxWords) m_words.resize(kMaxWords);
}

bool ReplaceUmlauts(std::string& text, int& selStart, int& selEnd) {
  std::string out;
  out.reserve(text.size() + 4);
  bool replaced = false;
  for (const char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 0xC4: out += 'A'; replaced = true; break;
      case 0xD6: out += 'O'; replaced = true; break;
      case 0xDC: out += 'U'; replaced = true; break;
      case 0xE4: out += 'a'; replaced = true; break;
      case 0xF6: out += 'o'; replaced = true; break;
      case 0xFC: out += 'u'; replaced = true; break;
      case 0xDF: {
        // The second "s" is new text at this place: what stood behind the ß moves.
        const int after = static_cast<int>(out.size()) + 1;
        out += "ss";
        if (selStart >= after) ++selStart;
        if (selEnd >= after) ++selEnd;
        replaced = true;
        break;
      }
      default: out += c;
    }
  }
  if (replaced) text = std::move(out);
  return replaced;
}
