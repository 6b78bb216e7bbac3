/*
 * Rewrites Windows-1252 text one byte at a time through a single fixed mapping, either for each
 * mapped byte or just for those that a given code table uses as codes. Both overloads share the
 * lookup, and a byte without a plain form is copied unchanged.
 */
#include "tools/dictc/PlainText.h"

#include "engine/CodeTable.h"

namespace dictc {
namespace {

// The plain form of one byte, or null when it stays.
const char* PlainOf(unsigned char c) {
  switch (c) {
    case 0x60: case 0x82: case 0x8B: case 0x91: case 0x92: case 0x9B: case 0xB4: return "'";
    case 0x84: case 0x93: case 0x94: case 0xAB: case 0xBB: return "\"";
    case 0x85: return "...";
    case 0x97: return "\x96";
    case 0x98: return "~";
    case 0x99: return "(TM)";
    case 0xA0: return " ";
    case 0xA9: return "(C)";
    // An empty string is a plain form too, unlike null: the soft hyphen is dropped, not copied.
    case 0xAD: return "";
    case 0xAE: return "(R)";
    case 0xB1: return "+/-";
    case 0xB9: return "1";
    case 0xB2: return "2";
    case 0xB3: return "3";
    case 0xBC: return "1/4";
    case 0xBD: return "1/2";
    case 0xBE: return "3/4";
    case 0xD7: return "x";
    default: return nullptr;
  }
}

}  // namespace

std::string PlainForm(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const char* plain = PlainOf(static_cast<unsigned char>(c));
    if (plain != nullptr) {
      out += plain;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string PlainForm(std::string_view text, const CCodeTable& table) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The table is asked first, so a mapped byte that is no code in it stays as typed.
    const char* plain = table.IsCode(byte) ? PlainOf(byte) : nullptr;
    if (plain != nullptr) {
      out += plain;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace dictc
