#pragma once
// CSettingValue: a typed setting addressed by a subkey and a value name, and
// its text forms (numbers, switches, texts, doubles, times, colours). The
// storage operations are pure here; CRegValue keeps settings in the registry.
// A value object is cheap: make it on the spot, read or write, drop it.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A text argument that may be left out ("use the stored one"). Built from a
// text, or from nullptr / nothing for "left out". The empty text is a text:
// as a value name it names the key's default value.
class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::nullptr_t) {}
  OptionalText(const char* text) {
    if (text != nullptr) m_text = text;
  }
  OptionalText(std::string_view text) : m_text(text) {}
  OptionalText(const std::string& text) : m_text(text) {}

  bool IsSet() const { return m_text.has_value(); }
  // The text, or `stored` when left out.
  std::string_view Or(std::string_view stored) const { return m_text ? *m_text : stored; }

 private:
  std::optional<std::string_view> m_text;
};

// A colour is red + green * 256 + blue * 65536.
using ColourValue = std::uint32_t;

class CSettingValue {
 public:
  CSettingValue() = default;
  CSettingValue(std::string_view subKey, std::string_view valueName) : m_subKey(subKey), m_valueName(valueName) {}
  virtual ~CSettingValue() = default;

  // ReadDWord with default 0 at the stored place.
  virtual std::uint32_t GetDWord();
  // The number read at the stored place: here the leading number of the text
  // (as atol); the registry takes the stored number (GetDWord).
  virtual std::int32_t GetLong();
  // The leading number of the text at the stored place (as atof, but always
  // with "." as decimal point, whatever the locale).
  virtual double GetDouble();
  // ReadString with no default at the stored place.
  virtual std::string GetString();
  // The time text "d.m.y,h:m:s" (or "h:m[:s]" for today) at the stored place
  // as local time; the year is kept within 1971-2037, so a missing text gives
  // 1 January 1971 00:00:00.
  virtual std::time_t GetTime();
  // Reads the switch (default 0) and writes 0 when it was 1, else 1, as a
  // 4-byte binary value. Returns the value written.
  virtual std::uint32_t Toggle(OptionalText subKey = {}, OptionalText valueName = {});
  // The colour text "r,g,b"; `defaultColour` unless exactly three numbers parse.
  virtual ColourValue ReadColor(ColourValue defaultColour, OptionalText subKey = {}, OptionalText valueName = {});
  // The value as text (whatever its type, up to the first NUL); `defaultText`
  // (null: empty) when the value cannot be read.
  virtual std::string ReadString(OptionalText defaultText, OptionalText subKey = {}, OptionalText valueName = {}) = 0;
  // ReadString with the subkey and value name taken from the string table.
  virtual std::string ReadStringById(OptionalText defaultText, std::uint32_t subKeyId, std::uint32_t valueNameId);
  // Empties `list`; returns 0.
  virtual int GetList(std::vector<std::string>& list);
  // WriteColor with the names taken from the string table.
  virtual bool WriteColorById(ColourValue colour, std::uint32_t subKeyId, std::uint32_t valueNameId);
  // Writes "r,g,b" of the colour's bytes as text.
  virtual bool WriteColor(ColourValue colour, OptionalText subKey = {}, OptionalText valueName = {});
  // Writes `text` as a text value; true on success.
  virtual bool WriteString(std::string_view text, OptionalText subKey = {}, OptionalText valueName = {}) = 0;
  // WriteString with the names taken from the string table.
  virtual bool WriteStringById(std::string_view text, std::uint32_t subKeyId, std::uint32_t valueNameId);
  // Store the place: subkey from the string table and a value name; both
  // from the string table; both given.
  virtual void SetLocationById(std::uint32_t subKeyId, std::string_view valueName);
  virtual void SetLocationByIds(std::uint32_t subKeyId, std::uint32_t valueNameId);
  virtual void SetLocation(std::string_view subKey, std::string_view valueName);
  // Writes a window's text (given by the caller) at the stored place; returns it.
  virtual std::string StoreWindowText(std::string_view windowText) = 0;
  // Writes the time text of `time` (local time) at the stored place; returns `time`.
  virtual std::time_t SetTime(std::time_t time) = 0;
  // Writes `text` at the stored place; returns it (a failure is not reported).
  virtual std::string SetString(std::string_view text) = 0;
  // Writes "%f" of `value` at the stored place; returns `value`.
  virtual double SetDouble(double value) = 0;
  // Writes `flag` as a 4-byte binary switch at the stored place; returns `flag`.
  virtual std::uint32_t& SetFlag(std::uint32_t& flag) = 0;
  // The first (at most) 4 bytes of the value, whatever its type, as a
  // little-endian number; `defaultValue` when it cannot be read or is longer.
  virtual std::uint32_t ReadDWord(std::uint32_t defaultValue, OptionalText subKey = {},
                                  OptionalText valueName = {}) = 0;
  // Writes the 4 bytes of `value` as a binary value; true on success.
  virtual bool WriteBinaryDWord(std::uint32_t value, OptionalText subKey = {}, OptionalText valueName = {}) = 0;

  const std::string& GetSubKey() const { return m_subKey; }
  const std::string& GetValueName() const { return m_valueName; }

 protected:
  std::string m_subKey;
  std::string m_valueName;
};

// The text forms of times and colours, shared by every setting store.
// ParseSettingTime: the local time of a time text (rules as GetTime).
std::time_t ParseSettingTime(std::string_view text);
// FormatSettingTime: "d.m.y,h:m:s" of a time, year kept within 1971-2037.
std::string FormatSettingTime(std::time_t time);
