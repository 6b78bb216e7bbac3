#pragma once
// The plain forms of typographic characters. The built-in code lists use
// these characters as codes, so a set compressed with them cannot carry
// them; the compiler writes each in a plain form that reads the same in the
// entries' texts instead of leaving the entry out (Windows-1252 bytes; the
// sort keys stay as the source has them, as searches key what is typed):
//   ' for the single quotes and apostrophes (0x91 0x92 0x82 0x8B 0x9B),
//     the acute accent 0xB4 and the backtick;
//   " for the double quotes (0x93 0x94 0x84 0xAB 0xBB);
//   ... for the ellipsis (0x85); the en dash (0x96) for the em dash (0x97);
//   a blank for the no-break space (0xA0); nothing for the soft hyphen (0xAD);
//   ~ for the small tilde (0x98); (R) (C) (TM) for 0xAE 0xA9 0x99; x for the
//   multiplication sign (0xD7); +/- for 0xB1; 1/4 1/2 3/4 for 0xBC-0xBE;
//   the digit for the superscripts one, two and three (0xB9 0xB2 0xB3:
//   "cm2").
// Other characters (letters such as e with diaeresis) have no such form and
// stay as they are.
#include <string>
#include <string_view>

class CCodeTable;

namespace dictc {

// `text` with each character above in its plain form.
std::string PlainForm(std::string_view text);
// The same for the characters above that `table` uses as codes only.
std::string PlainForm(std::string_view text, const CCodeTable& table);

}  // namespace dictc
