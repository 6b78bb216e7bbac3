#pragma once
// The intranet server address that the quick-search installer writes into the
// program file: a fixed-width slot of 138 characters in the program's data,
// "QSQSQS" + "server" x 21 + "QSQSQS" followed by its terminating zero byte
// (which the installer never touches). The installer overwrites all 138
// characters with the address, blank-padded (a longer address is cut).
//
// The slot is a `volatile` array defined once in this library, so the text
// stays in the program file exactly once and is read at run time, never
// folded into the code; nothing else in the program holds the whole text.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr const char* kServerSlotMarker = "QSQSQS";
inline constexpr std::size_t kServerSlotWidth = 138;

// The slot's placeholder as the installer searches for it (built at run time,
// so it does not add a second copy to the program file).
std::string ServerSlotPlaceholder();

// The slot's current text (all 138 characters).
std::string ReadServerSlot();

// The server address from a slot text: trailing blanks removed (leading ones
// stay); unless the text contains "http://" or "https://" anywhere (case
// counts), "http://" is put in front. An unpatched program thus uses "http://"
// and the placeholder. The tool appends "/asp/OfficeInt.asp" and the help
// pages to it unchanged.
std::string ServerUrlFromSlot(std::string_view slotText);
