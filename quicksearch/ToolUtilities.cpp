/*
 * Makes unique texts and temporary file names, and cuts texts into tokens. MakeTempFileName takes
 * the changing part of the name from MakeGuidText; SplitToArray repeats SplitFirstToken on its own
 * copy until nothing is left. No state is kept between calls.
 */
#include "quicksearch/ToolUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "foundation/FileHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"

namespace fs = std::filesystem;


std::string MakeGuidText(const std::array<std::uint8_t, 16>& guid) {
  bool zero = true;
  for (std::uint8_t b : guid) zero = zero && b == 0;
  if (zero) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The classic 15-bit linear congruential generator, seeded from the clock.
    std::uint32_t state = static_cast<std::uint32_t>(std::time(nullptr));
    std::string text;
    for (int i = 0; i < 20; ++i) {
      state = state * 214013u + 2531011u;
      // Takes 15 bits, 0 to 32767. The scaling below maps them onto the indexes 0 to 35: 16384
      // gives 18, the letter S, and 32767 gives 35, the digit 9.
      const std::uint32_t r = (state >> 16) & 0x7FFF;
      text.push_back(kAlphabet[r * 36 / 32768]);
    }
    return text;
  }
  char buffer[40];
  // The first byte is widened before the shift, since a value from 0x80 up shifted by 24 would not
  // fit a signed int.
  const unsigned long data1 = (static_cast<unsigned long>(guid[0]) << 24) | (guid[1] << 16) | (guid[2] << 8) | guid[3];
  const unsigned data2 = (guid[4] << 8) | guid[5];
  const unsigned data3 = (guid[6] << 8) | guid[7];
  std::snprintf(buffer, sizeof buffer, "%08lX%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X", data1, data2, data3, guid[8],
                guid[9], guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
  return buffer;
}

std::string MakeGuidText() {
  const QByteArray bytes = QUuid::createUuid().toRfc4122();
  std::array<std::uint8_t, 16> guid{};
  for (int i = 0; i < 16 && i < bytes.size(); ++i) guid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
  return MakeGuidText(guid);
}

std::string MakeTempFileName() {
  // With an error code the lookup does not throw; a failure leads to the fixed folder below.
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  std::string folder = ec ? std::string() : platform::NativeTo1252(temp);
  if (folder.empty()) folder = "C:\\Temp";
  // Converted before the suffix is checked, so a folder ending in "/" does not get a second
  // separator.
  ToBackslashes(folder);
  EnsureSuffix(folder, "\\");
  CreateDirectoryChain(folder);
  return folder + "QX" + MakeGuidText() + ".tmp";
}

void EnsureSuffix(std::string& text, std::string_view suffix) {
  if (!EndsWith(text, suffix, false)) text.append(suffix);
}

std::string SplitFirstToken(std::string& text, std::string_view separator) {
  const std::size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    std::string whole = std::move(text);
    text.clear();
    return whole;
  }
  std::string token = text.substr(0, at);
  text.erase(0, at + separator.size());
  return token;
}

// With ";" the text "a; b;;c;" gives "a", "b", "", "c", or three elements with skipEmpty. The last
// separator adds no empty element, because the loop ends once the rest is empty.
int SplitToArray(std::string_view text, std::vector<std::string>& array, std::string_view separator,
                 bool skipEmpty) {
  array.clear();
  std::string rest(text);
  while (!rest.empty()) {
    std::string token = SplitFirstToken(rest, separator);
    const std::size_t first = token.find_first_not_of(' ');
    if (first == std::string::npos) {
      token.clear();
    } else {
      token = token.substr(first, token.find_last_not_of(' ') - first + 1);
    }
    if (!token.empty() || !skipEmpty) array.push_back(std::move(token));
  }
  return static_cast<int>(array.size());
}


