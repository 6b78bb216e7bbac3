#pragma once
// The <userword> items of a changeuserwords command as the engines read them,
// and the rule by which they refuse an item: DictHost and the data holder
// store the items they can store as sent and refuse the others; a client
// counts by the same rule what they kept of a batch they refused.
#include <cstddef>
#include <cstdint>
#include <string>

class CXmlDoc;

// Readers tell user result lines from the dictionary's by ids longer than this.
inline constexpr std::size_t kMaxDictionaryIdLength = 10;
// The store keeps at most this much of an id.
inline constexpr std::size_t kMaxUserWordIdLength = 19;

// One <userword> item.
struct UserWordItem {
  std::string type;
  std::string id;
  std::int16_t status = 0;
  std::string word, cat, word2, cat2;
  // Why the item is refused; empty when it is taken.
  std::string refused;
};

// Reads the current child of `doc` (a <userword>) and leaves the child
// position on it, so the next item is looked up after it. An item that
// could not be stored as sent says why in `refused`: an insert or update
// whose texts are not hex-coded or cannot be stored as sent
// (userdic_format::TextsRefusal), an update or delete with an unusable id.
UserWordItem ReadUserWordItem(CXmlDoc& doc);

// How many of the <userword> items in `items` (a command's items, without
// its wrapper) are stored when the command is carried out.
int CountStorableUserWordItems(const std::string& items);
