#pragma once
// The look every windowed program shares, set once after the QApplication is
// made: the application font "Liberation Sans" (installed with the system;
// metric-compatible with the fonts the layouts were drawn for), so dialogs
// and screenshots look the same on every machine.
namespace platform {

inline constexpr const char* kApplicationFontFamily = "Liberation Sans";
inline constexpr int kApplicationFontPointSize = 9;

// Sets the application font. Returns false when the family is not installed
// (Qt then substitutes a similar font).
bool SetApplicationLook();

}  // namespace platform
