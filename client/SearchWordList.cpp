#include "client/SearchWordList.h"

#include <cstdio>

#include "client/ClientRegistry.h"

namespace {

CRegValue LastValue(std::size_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "lastvalue%02u", static_cast<unsigned>(index));
  return client::ClientValue("Search\\", name);
}

// Writes only a value that changes: every search saves the list, and a
// registry write costs far more than a read.
void Store(std::size_t index, const std::string& word) {
  CRegValue value = LastValue(index);
  if (value.ReadString("\x01") != word) value.WriteString(word);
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
    Store(0, word);
    for (std::size_t i = 1; i < kMaxWords;) {
      if (i < m_words.size() && m_words[i] == word) {
        m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i));
        continue;  // the entry that moved up is examined at the same place
      }
      Store(i, i < m_words.size() ? m_words[i] : std::string());
      ++i;
    }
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
