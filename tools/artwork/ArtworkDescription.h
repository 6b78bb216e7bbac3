#pragma once
// The artwork description: one UTF-8 text file per program or library that
// names every picture its dialogs use and says how it looks. The artwork
// tool renders the pictures from it at build time; nothing binary is kept in
// the sources.
//
// Format, one item a line ("#" starts a comment line):
//   <kind> <NAME> <width>x<height> ["caption"] [key=value ...]
//   defaults key=value ...            (for the lines that follow)
// Kinds and the pictures they give:
//   banner   NAME          the band across the top of a skinned dialog
//   button   NAME+U/D/F/X  a push button: up, down, focused, disabled
//   icon     NAME          a program icon (square tile with the caption)
//   picture  NAME          a plain picture (logos, flags, frame pieces)
// NAME: capital letters, digits and "_" (an icon's resource id is its
// digits: icon 128 is "128"). Keys: colour=#RRGGBB (the main colour),
// text=#RRGGBB (the caption's), subtitle="..." (banners: the small line),
// emblem=! | ? | i | none (banners: the sign at the right), edge=line |
// none (pictures: with or without the darker line round them; a picture
// without one is a flat fill that can be stretched to any size). A caption
// holds \" for a quote and \\ for a backslash.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace artwork {

enum class Kind { kBanner, kButton, kIcon, kPicture };

struct Item {
  Kind kind = Kind::kPicture;
  std::string name;
  int width = 0;
  int height = 0;
  std::string caption;                 // UTF-8
  std::uint32_t colour = 0x2F4A6D;     // 0xRRGGBB
  std::optional<std::uint32_t> textColour;  // default: dark on buttons, white elsewhere
  std::string subtitle;                // UTF-8
  char emblem = 0;                     // '!', '?', 'i' or 0
  bool edge = true;                    // pictures: the darker line round them
  int line = 0;                        // where it stands in the file
};

// The pictures (file names without ".png") an item gives: the name itself,
// or the four state pictures of a button.
std::vector<std::string> PictureNames(const Item& item);

// Reads a description. On success fills `items` and returns true; otherwise
// appends "line N: what is wrong" to `errors` for every bad line (all lines
// are checked) and returns false. Two items of one name, or two that give
// the same picture, are an error.
bool ParseDescription(std::string_view text, std::vector<Item>& items, std::vector<std::string>& errors);

}  // namespace artwork
