#include "engine/UserWordItems.h"

#include <cstring>
#include <string_view>

#include "engine/UserDicFormat.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

// An id that arrives in an update or delete item. Ids name entries in replies,
// in the store file and in the JavaScript results, so only printable ASCII
// without markup, quotes, backslash and the reply separator "|" is taken.
bool IsAcceptableId(std::string_view id, std::size_t minLength) {
  if (id.size() < minLength || id.size() > kMaxUserWordIdLength) return false;
  for (const unsigned char c : id) {
    if (c <= 0x20 || c >= 0x7F || std::strchr("<>&\"'\\|", c) != nullptr) return false;
  }
  return true;
}

// A status text as atol reads it, kept to its low 16 bits as the store holds it.
std::int16_t ReadStatus(const std::string& text) {
  const std::int64_t value = LeadingNumber(text, INT64_MAX, NumberRule::kAtol);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF));
}

// The decoded text of the child `name` (empty when there is none); false
// when its text is not exactly hex-coded.
bool ReadHexChild(CXmlDoc& doc, std::string_view name, std::string& text) {
  doc.ResetChildPos();
  if (!doc.FindChildElem(name)) {
    text.clear();
    return true;
  }
  return HexDecodeExact(doc.GetChildData(), text);
}

}  // namespace

UserWordItem ReadUserWordItem(CXmlDoc& doc) {
  UserWordItem item;
  item.type = doc.GetChildAttrib("type");
  if (!doc.IntoElem()) return item;
  doc.ResetChildPos();
  if (doc.FindChildElem("id")) item.id = doc.GetChildData();
  doc.ResetChildPos();
  if (doc.FindChildElem("status")) item.status = ReadStatus(doc.GetChildData());
  bool hex = true;
  hex = ReadHexChild(doc, "word", item.word) && hex;
  hex = ReadHexChild(doc, "cat", item.cat) && hex;
  hex = ReadHexChild(doc, "word2", item.word2) && hex;
  hex = ReadHexChild(doc, "cat2", item.cat2) && hex;
  doc.OutOfElem();
  if (item.type == "insert" || item.type == "update") {
    if (!hex) {
      item.refused = "a text that is not hex-coded";
    } else if (item.type == "update" && !IsAcceptableId(item.id, kMaxDictionaryIdLength + 1)) {
      item.refused = "an unusable id";
    } else {
      item.refused = userdic_format::TextsRefusal(item.word, item.cat, item.word2, item.cat2);
    }
  } else if (item.type == "delete" && !item.id.empty() && !IsAcceptableId(item.id, 1)) {
    item.refused = "an unusable id";
  }
  return item;
}

int CountStorableUserWordItems(const std::string& items) {
  CXmlDoc doc;
  if (!doc.SetDoc("<xml>" + items + "</xml>")) return 0;
  doc.ResetPos();
  if (!doc.FindElem("xml")) return 0;
  int storable = 0;
  while (doc.FindChildElem("userword")) {
    if (ReadUserWordItem(doc).refused.empty()) ++storable;
  }
  return storable;
}
