#pragma once
// The slots of the client setup ClientDeploy: fixed-width placeholder texts
// that the console and the server setup overwrite (CSlotPatcher) before the
// program is handed to client machines, and that the program reads back at
// run time. This header is the one description of their layout; the writer
// and the client setup both include it.
//
// A slot is the marker "CDCDCDCD", its word repeated a fixed number of times
// and the marker again. A written slot holds its value padded with blanks to
// the same width, so the file keeps its length; a slot that still begins with
// the marker was never written.
//
// Where the slots sit in the client setup:
//   - server and port: inside the connection templates (resources "Binaries"
//     132 and 135) as `<type port=` port-slot ` server=` server-slot
//     `>socket</type>`; the writer adds the double quotes, so each of these
//     two slots occurs twice in the file;
//   - fullappname and dicname: the element texts of `fullappname` and
//     `dicname` in the workstation template (resource "Binaries" 136);
//   - version, installoffice, appname, language and installpath: the
//     NUL-terminated data arrays defined by KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS.
//
// The data arrays must stay where the writer can find them and be read as
// they are in the file at run time: they are non-const (in .data), marked
// used, and read through a volatile pointer, so the compiler can neither
// drop them nor fold a comparison with their initial text. Read them only
// with ReadClientDeploySlot, which looks at the marker and never at a copy of
// the whole slot text (a copy in the program would be overwritten too).
#include <cstddef>
#include <string>
#include <string_view>

#define KELMORAD_SLOT_REPEAT1(w) w
#define KELMORAD_SLOT_REPEAT2(w) w w
#define KELMORAD_SLOT_REPEAT4(w) KELMORAD_SLOT_REPEAT2(w) KELMORAD_SLOT_REPEAT2(w)
#define KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT4(w) KELMORAD_SLOT_REPEAT4(w)
#define KELMORAD_SLOT_REPEAT10(w) KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT2(w)
#define KELMORAD_SLOT_REPEAT12(w) KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT4(w)
#define KELMORAD_SLOT_REPEAT18(w) KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT10(w)
#define KELMORAD_SLOT_REPEAT40(w) KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT8(w) \
  KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT8(w) KELMORAD_SLOT_REPEAT8(w)

// The slot texts as string literals (word, repeats).
#define KELMORAD_SLOT_SERVER "CDCDCDCD" KELMORAD_SLOT_REPEAT18("server") "CDCDCDCD"
#define KELMORAD_SLOT_PORT "CDCDCDCD" KELMORAD_SLOT_REPEAT1("port") "CDCDCDCD"
#define KELMORAD_SLOT_VERSION "CDCDCDCD" KELMORAD_SLOT_REPEAT1("version") "CDCDCDCD"
#define KELMORAD_SLOT_INSTALLOFFICE "CDCDCDCD" KELMORAD_SLOT_REPEAT1("installoffice") "CDCDCDCD"
#define KELMORAD_SLOT_APPNAME "CDCDCDCD" KELMORAD_SLOT_REPEAT12("appname") "CDCDCDCD"
#define KELMORAD_SLOT_FULLAPPNAME "CDCDCDCD" KELMORAD_SLOT_REPEAT10("fullappname") "CDCDCDCD"
#define KELMORAD_SLOT_DICNAME "CDCDCDCD" KELMORAD_SLOT_REPEAT40("dicname") "CDCDCDCD"
#define KELMORAD_SLOT_LANGUAGE "CDCDCDCD" KELMORAD_SLOT_REPEAT1("language") "CDCDCDCD"
#define KELMORAD_SLOT_INSTALLPATH "CDCDCDCD" KELMORAD_SLOT_REPEAT8("installpath") "CDCDCDCD"

namespace clientdeploy {

inline constexpr std::string_view kSlotMarker = "CDCDCDCD";

// The slots in the order the writer tries them at each offset.
enum class Slot { Port, Server, Version, InstallOffice, AppName, FullAppName, DicName, Language, InstallPath };

struct SlotSpec {
  Slot slot;
  std::string_view word;
  int repeats;
  std::string_view text;  // the whole slot text; its size is the slot's width
};

inline constexpr SlotSpec kSlots[] = {
    {Slot::Port, "port", 1, KELMORAD_SLOT_PORT},
    {Slot::Server, "server", 18, KELMORAD_SLOT_SERVER},
    {Slot::Version, "version", 1, KELMORAD_SLOT_VERSION},
    {Slot::InstallOffice, "installoffice", 1, KELMORAD_SLOT_INSTALLOFFICE},
    {Slot::AppName, "appname", 12, KELMORAD_SLOT_APPNAME},
    {Slot::FullAppName, "fullappname", 10, KELMORAD_SLOT_FULLAPPNAME},
    {Slot::DicName, "dicname", 40, KELMORAD_SLOT_DICNAME},
    {Slot::Language, "language", 1, KELMORAD_SLOT_LANGUAGE},
    {Slot::InstallPath, "installpath", 8, KELMORAD_SLOT_INSTALLPATH},
};
inline constexpr std::size_t kSlotCount = sizeof(kSlots) / sizeof(kSlots[0]);

constexpr const SlotSpec& SpecOf(Slot slot) {
  for (const SlotSpec& spec : kSlots) {
    if (spec.slot == slot) return spec;
  }
  return kSlots[0];
}

// The width of a slot in bytes: 16 + word length x repeats.
constexpr std::size_t SlotWidth(Slot slot) { return SpecOf(slot).text.size(); }

constexpr bool SlotTextIsWellFormed(const SlotSpec& spec) {
  const std::string_view t = spec.text;
  if (t.size() != 2 * kSlotMarker.size() + spec.word.size() * static_cast<std::size_t>(spec.repeats)) return false;
  if (t.substr(0, kSlotMarker.size()) != kSlotMarker || t.substr(t.size() - kSlotMarker.size()) != kSlotMarker) {
    return false;
  }
  for (int i = 0; i < spec.repeats; ++i) {
    if (t.substr(kSlotMarker.size() + spec.word.size() * static_cast<std::size_t>(i), spec.word.size()) != spec.word) {
      return false;
    }
  }
  return true;
}

static_assert(SlotWidth(Slot::Server) == 124 && SlotWidth(Slot::Port) == 20 && SlotWidth(Slot::Version) == 23 &&
              SlotWidth(Slot::InstallOffice) == 29 && SlotWidth(Slot::AppName) == 100 &&
              SlotWidth(Slot::FullAppName) == 126 && SlotWidth(Slot::DicName) == 296 &&
              SlotWidth(Slot::Language) == 24 && SlotWidth(Slot::InstallPath) == 104);
static_assert([] {
  for (const SlotSpec& spec : kSlots) {
    if (!SlotTextIsWellFormed(spec)) return false;
  }
  return true;
}());

// The resources of the client setup that hold slots (type "Binaries").
inline constexpr int kClientTemplateResource = 132;       // Kelmorad.xml: server, port
inline constexpr int kAccessorTemplateResource = 135;     // KelmoradAccessor.xml, network/intranet: server, port
inline constexpr int kWorkstationTemplateResource = 136;  // KelmoradAccessor.xml, workstation: fullappname, dicname

// One slot as the client setup reads it back.
struct SlotReading {
  bool written = false;  // false while the slot still begins with the marker
  std::string value;     // the text up to its NUL, trailing blanks removed
};

// Reads the data slot `slot` (`size` bytes including its NUL) through a
// volatile pointer, so the bytes are the file's as the writer left them.
inline SlotReading ReadClientDeploySlot(const volatile char* slot, std::size_t size) {
  SlotReading reading;
  std::string text;
  for (std::size_t i = 0; i + 1 < size && slot[i] != '\0'; ++i) text.push_back(slot[i]);
  reading.written = text.compare(0, kSlotMarker.size(), kSlotMarker) != 0;
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  reading.value = std::move(text);
  return reading;
}

}  // namespace clientdeploy

// The data slots of the client setup, defined in exactly one of its
// translation units by KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS().
extern "C" {
extern volatile char g_clientDeployVersion[sizeof(KELMORAD_SLOT_VERSION)];
extern volatile char g_clientDeployInstallOffice[sizeof(KELMORAD_SLOT_INSTALLOFFICE)];
extern volatile char g_clientDeployAppName[sizeof(KELMORAD_SLOT_APPNAME)];
extern volatile char g_clientDeployLanguage[sizeof(KELMORAD_SLOT_LANGUAGE)];
extern volatile char g_clientDeployInstallPath[sizeof(KELMORAD_SLOT_INSTALLPATH)];
}

#define KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS()                                                               \
  extern "C" {                                                                                             \
  __attribute__((used)) volatile char g_clientDeployVersion[sizeof(KELMORAD_SLOT_VERSION)] =               \
      KELMORAD_SLOT_VERSION;                                                                               \
  __attribute__((used)) volatile char g_clientDeployInstallOffice[sizeof(KELMORAD_SLOT_INSTALLOFFICE)] =   \
      KELMORAD_SLOT_INSTALLOFFICE;                                                                         \
  __attribute__((used)) volatile char g_clientDeployAppName[sizeof(KELMORAD_SLOT_APPNAME)] =               \
      KELMORAD_SLOT_APPNAME;                                                                               \
  __attribute__((used)) volatile char g_clientDeployLanguage[sizeof(KELMORAD_SLOT_LANGUAGE)] =             \
      KELMORAD_SLOT_LANGUAGE;                                                                              \
  __attribute__((used)) volatile char g_clientDeployInstallPath[sizeof(KELMORAD_SLOT_INSTALLPATH)] =       \
      KELMORAD_SLOT_INSTALLPATH;                                                                           \
  }
