// The built-in code lists (see LoadStaticCodeTables in CodeTable.h for the
// code ranges and the characters left to the texts).
//
// Rows are (code, text) in ascending order of code; a row's stored sequence
// is its text compressed with the rows before it. The frequent pieces of
// German and English entry texts come first: endings, the gender and region
// markers with their leading blank, then whole suffixes with their marker,
// then common letter pairs. The rows fixed by the data format stand among
// them: "er", "in", " {bUS}b", " {bGB}b", "st", "ing", " of ", "system" and
// "{bobs.}b" in the German entry-text list; " [f]", " [m]", " [n]", "{bUS}b",
// "{bGB}b" and "ahrzeug" in the other one; "ER", "SCH", "UNG", "EI", "FAHR"
// and "EIT" in the German search-word list; "IN", "TION", "ING" and "IGH" in
// the other one.
#include <string_view>

#include "engine/CodeTable.h"

namespace {

struct CodeRow {
  unsigned char code;
  std::string_view text;
};

constexpr CodeRow kGermanTextRows[] = {
    {1, "er"}, {2, "in"}, {3, " {bUS}b"}, {4, "en"}, {5, " {gm}g"}, {6, " {bGB}b"}, {7, "st"}, {8, " {gf}g"},
    {9, " {gn}g"}, {10, "ch"}, {11, "ing"}, {12, " {gpl}g"}, {13, "th"}, {14, "an"}, {15, "on"}, {16, "ie"},
    {17, "ei"}, {18, "un"}, {19, "ge"}, {20, "ion"}, {21, "the "}, {22, "and"}, {23, " to "}, {24, "ver"},
    {25, "sch"}, {26, "ung"}, {27, " of "}, {28, "ed"}, {29, "es"}, {30, "al"}, {31, "ar"}, {35, "ent"},
    {60, "lich"}, {62, "system"}, {64, "ll"}, {92, "{bobs.}b"}, {94, "tion"}, {95, "ati"}, {96, "ter"},
    {127, "ung {gf}g"}, {129, "keit {gf}g"}, {130, "heit {gf}g"}, {131, "schaft {gf}g"}, {132, "en {gpl}g"},
    {133, "er {gm}g"}, {134, "e {gf}g"}, {135, "chen {gn}g"}, {136, "ness"}, {137, "ment"}, {138, "able"},
    {139, "ous"}, {140, "ity"}, {141, "ly"}, {142, "ig"}, {143, "isch"}, {144, "be"}, {145, "ab"},
    {146, "aus"}, {147, "auf"}, {148, "ein"}, {149, "zu"}, {151, "an "}, {152, "on "}, {153, "ed "},
    {154, "s "}, {155, "e "}, {156, "er "}, {157, "t "}, {158, "y "}, {159, "d "}, {160, "to "}, {161, "of"},
    {162, "or"}, {163, "at"}, {164, "it"}, {165, "is"}, {166, "ou"}, {168, "le"}, {169, "te"}, {170, "em"},
    {171, "de"}, {172, "ne"}, {173, "ra"}, {174, "ri"}, {175, "ro"}, {177, "li"}, {178, "la"}, {179, "el"},
    {180, "ol"}, {181, "il"}, {182, "ve"}, {183, "ce"}, {184, "se"}, {185, "me"}, {186, "ic"}, {187, "co"},
    {188, "ca"}, {189, "ma"}, {190, "pr"}, {191, "ac"}, {192, "ss"}, {193, "ck"}, {194, "ft"}, {195, "tz"},
    {197, "ht"}, {198, "nd"}, {199, "nt"}, {200, "ns"}, {201, "rt"}, {202, "us"}, {203, "ur"},
    {204, "\xFC" "ber"}, {205, "he"}, {206, "ha"}, {207, "wa"}, {208, "wi"}, {209, "we"}, {210, "ho"},
    {211, "mi"}, {212, "si"}, {213, "so"}, {215, "pe"}, {216, "po"}, {217, "pa"}, {218, "na"}, {219, "ni"},
    {221, "no"}, {222, "di"}, {227, "do"}, {229, "da"}, {230, "ta"}, {235, "to"}, {236, "ti"}, {238, "tr"},
    {239, "ga"}, {240, "gi"}, {242, "go"}, {245, "fi"}, {247, "fa"}, {248, "fe"}, {249, "fo"}, {251, "bi"},
    {253, "bl"}, {254, "br"}, {255, "ow"},
};

constexpr CodeRow kOtherTextRows[] = {
    {1, " [f]"}, {2, "en"}, {3, "er"}, {4, " [m]"}, {5, "ch"}, {6, " [n]"}, {7, "ei"}, {8, "ie"}, {9, "in"},
    {10, "ung"}, {11, "st"}, {12, "sch"}, {13, "ge"}, {14, "ten"}, {15, "the"}, {16, "ing"}, {17, "an"},
    {18, "on"}, {19, " [pl]"}, {20, "ver"}, {21, "lich"}, {22, "keit"}, {23, "heit"}, {24, "be"}, {25, "de"},
    {26, "{bUS}b"}, {27, "es"}, {28, "te"}, {29, "nd"}, {30, "re"}, {31, "und"}, {60, "{bGB}b"}, {62, "ion"},
    {92, "tion"}, {94, "ment"}, {96, "ness"}, {127, "ung [f]"}, {129, "chen [n]"}, {130, "er [m]"},
    {131, "ahrzeug"}, {132, "e [f]"}, {133, "keit [f]"}, {134, "schaft [f]"}, {135, "ismus [m]"},
    {136, "ieren"}, {137, "isch"}, {138, "ig"}, {139, "zu"}, {140, "aus"}, {141, "auf"}, {142, "ab"},
    {143, "an "}, {144, "ein"}, {145, "em"}, {146, "el"}, {147, "al"}, {148, "ar"}, {149, "ed"}, {151, "ly"},
    {152, "ous"}, {153, "able"}, {154, "ity"}, {155, "or"}, {156, "at"}, {157, "it"}, {158, "is"},
    {159, "le"}, {160, "ll"}, {161, "ss"}, {162, "ck"}, {163, "tz"}, {164, "ht"}, {165, "nt"}, {166, "ns"},
    {168, "rt"}, {169, "us"}, {170, "ur"}, {171, "\xFC" "ber"}, {172, "he"}, {173, "ha"}, {174, "we"},
    {175, "wi"}, {177, "ne"}, {178, "ra"}, {179, "ri"}, {180, "ro"}, {181, "li"}, {182, "la"}, {183, "ol"},
    {184, "ve"}, {185, "se"}, {186, "me"}, {187, "ma"}, {188, "mi"}, {189, "na"}, {190, "ni"}, {191, "di"},
    {192, "da"}, {193, "ta"}, {194, "ti"}, {195, "to"}, {197, "tr"}, {198, "pr"}, {199, "po"}, {200, "pa"},
    {202, "ga"}, {203, "fa"}, {204, "fe"}, {205, "fi"}, {206, "fr"}, {207, "ft"}, {208, "br"}, {209, "bl"},
    {210, "ko"}, {211, "ka"}, {212, "ke"}, {213, "gr"}, {215, "hr"}, {216, "ze"}, {217, "eu"}, {218, "ahr"},
    {219, "wer"}, {221, "ist"}, {222, "sich"}, {227, "der"}, {229, "die"}, {230, "das"}, {236, "ach"},
    {240, "icht"}, {242, "nen"}, {245, "gen"}, {247, "ter"}, {248, "ern"}, {249, "tt"}, {253, "ff"},
    {254, "mm"}, {255, "nn"},
};

constexpr CodeRow kGermanSearchRows[] = {
    {1, "ER"}, {2, "SCH"}, {3, "EN"}, {4, "UNG"}, {5, "EI"}, {6, "IE"}, {7, "CH"}, {8, "ST"}, {9, "GE"},
    {10, "BE"}, {11, "UN"}, {12, "IN"}, {13, "TE"}, {14, "AN"}, {15, "DE"}, {16, "RE"}, {17, "ES"},
    {18, "VER"}, {19, "LICH"}, {20, "HEIT"}, {21, "FAHR"}, {22, "KEIT"}, {23, "ZU"}, {24, "AUS"}, {25, "AUF"},
    {26, "AB"}, {27, "EIN"}, {28, "SS"}, {29, "LL"}, {30, "TT"}, {31, "ZE"}, {32, "NE"}, {33, "AL"},
    {34, "AR"}, {35, "EIT"}, {36, "ON"}, {37, "OR"}, {38, "RA"}, {39, "RI"}, {40, "RO"}, {41, "LE"},
    {42, "LI"}, {43, "LA"}, {44, "NG"}, {45, "MA"}, {46, "ME"}, {47, "HA"}, {48, "HO"}, {49, "WE"},
    {50, "SE"},
};

constexpr CodeRow kOtherSearchRows[] = {
    {1, "IN"}, {2, "TION"}, {3, "ER"}, {4, "TH"}, {5, "ING"}, {6, "ON"}, {7, "AN"}, {8, "RE"}, {9, "ED"},
    {10, "ES"}, {11, "EN"}, {12, "AT"}, {13, "OR"}, {14, "ST"}, {15, "AL"}, {16, "AR"}, {17, "TE"},
    {18, "LE"}, {19, "NESS"}, {20, "MENT"}, {21, "ABLE"}, {22, "OUS"}, {23, "ITY"}, {24, "LY"}, {25, "OU"},
    {26, "IT"}, {27, "IS"}, {28, "IC"}, {29, "SE"}, {30, "ND"}, {31, "IGH"}, {32, "EA"}, {33, "TO"},
    {34, "CO"}, {35, "DE"}, {36, "HE"}, {37, "RO"}, {38, "RI"}, {39, "RA"}, {40, "LI"}, {41, "LA"},
    {42, "LO"}, {43, "EL"}, {44, "OL"}, {45, "IL"}, {46, "VE"}, {47, "CE"}, {48, "ME"}, {49, "MA"},
    {50, "NE"}, {51, "NT"}, {52, "NS"}, {53, "SS"}, {54, "LL"}, {55, "TT"}, {56, "EE"}, {57, "OO"},
    {58, "PR"}, {59, "PE"}, {60, "PO"}, {61, "PA"}, {62, "UN"}, {63, "US"}, {64, "UR"}, {91, "CH"},
    {92, "SH"}, {93, "WH"}, {94, "CA"}, {95, "DI"}, {96, "TR"}, {97, "GE"}, {98, "GR"}, {99, "BL"},
    {100, "FF"},
};

template <std::size_t N>
void AppendRows(CCodeTable* table, const CodeRow (&rows)[N]) {
  if (table == nullptr) return;
  for (const CodeRow& row : rows) {
    // The stored sequence: the row's text as the rows before it compress it.
    const std::string sequence = table->Compress(row.text);
    table->AddEntry(row.code, sequence);
  }
}

}  // namespace

void LoadStaticCodeTables(CCodeTable* germanText, CCodeTable* otherText, CCodeTable* germanSearch,
                          CCodeTable* otherSearch) {
  AppendRows(germanText, kGermanTextRows);
  AppendRows(germanSearch, kGermanSearchRows);
  AppendRows(otherText, kOtherTextRows);
  AppendRows(otherSearch, kOtherSearchRows);
}
