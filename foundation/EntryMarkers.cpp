/*
 * Deletes fixed marker strings from a text in place, working through one or two tables in order.
 */
#include "foundation/EntryMarkers.h"

#include <string_view>

#include "foundation/TextHelpers.h"

namespace {

constexpr std::string_view kLabels[] = {
    "{bGB}b",  "{bUS}b",  " {bGB}b",  " {bUS}b",  "{b GB}b",   "{b US}b",   " {gm}g",    " {gf}g",
    " {gn}g",  " {gpl}g", " {gmpl}g", " {gfpl}g", " {gnpl}g",  " {bobs.}b", "{b obs.}b",
};
constexpr std::string_view kDelimiters[] = {"{u", "}u", "{b", "}b", "{f", "}f", "{g", "}g", "{x", "}x"};

}  // namespace

void StripEntryMarkers(std::string& text, bool labels) {
  if (labels) {
    // Labels must go before the delimiters, which would turn "{bGB}b" into a plain "GB" that
    // matches no label.
    for (std::string_view label : kLabels) ReplaceAll(text, label, {});
  }
  for (std::string_view delimiter : kDelimiters) ReplaceAll(text, delimiter, {});
}
