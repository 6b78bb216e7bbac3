#pragma once
// The markers of an entry text as the programs show it without them.
// An entry text marks its spans with a brace, a letter and the text:
// "{uHaus}u" underlines, "{b...}b" is bold, "{f...}f" an abbreviation,
// "{g...}g" a gender, "{x...}x" the matched part; the labels are such spans
// with a fixed text ("{bGB}b", " {gpl}g", "{b obs.}b").
#include <string>

// Removes the markers of `text`. With `labels` the labels go first, each
// as a whole, in this order: "{bGB}b", "{bUS}b", " {bGB}b", " {bUS}b",
// "{b GB}b", "{b US}b", the genders " {gm}g", " {gf}g", " {gn}g", " {gpl}g",
// " {gmpl}g", " {gfpl}g", " {gnpl}g", then " {bobs.}b" and "{b obs.}b" (a
// region label keeps the blank before it, a gender or "obs." label loses
// it). Then the span delimiters go and the text between them stays:
// "{u", "}u", "{b", "}b", "{f", "}f", "{g", "}g", "{x", "}x". Each marker is
// removed from the text as the previous one left it, left to right, and
// what a removal joins is not looked at again.
void StripEntryMarkers(std::string& text, bool labels);
