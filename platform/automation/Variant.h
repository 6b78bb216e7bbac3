#pragma once
// The values and result codes of automation calls: a small VARIANT (empty,
// 32-bit signed, 32-bit unsigned, text of Windows-1252 bytes) with the
// coercions late-bound callers rely on ("25" -> 25 and back), and the
// HRESULT-style codes that calls return.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;

constexpr HRESULT MakeHResult(std::uint32_t code) { return static_cast<HRESULT>(code); }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeHResult(0x80080005);
inline constexpr HRESULT RPC_E_INVALID_DATAPACKET = MakeHResult(0x80010009);
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108);
inline constexpr HRESULT RPC_E_TIMEOUT = MakeHResult(0x8001011F);

// A short English name for a code ("DISP_E_TYPEMISMATCH"), or "0x8xxxxxxx".
std::string HResultText(HRESULT hr);

// Value types, numbered as on the wire.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_UI4 = 19;

class CVariant {
 public:
  CVariant() = default;  // empty
  CVariant(std::int32_t value) : m_vt(VT_I4), m_number(static_cast<std::uint32_t>(value)) {}
  CVariant(std::uint32_t value) : m_vt(VT_UI4), m_number(value) {}
  CVariant(std::string text) : m_vt(VT_BSTR), m_text(std::move(text)) {}
  CVariant(std::string_view text) : m_vt(VT_BSTR), m_text(text) {}
  CVariant(const char* text) : m_vt(VT_BSTR), m_text(text) {}

  VARTYPE Type() const { return m_vt; }
  bool IsEmpty() const { return m_vt == VT_EMPTY; }
  // The stored value; meaningful only for the matching type (0 or "" else).
  std::int32_t I4() const { return m_vt == VT_I4 ? static_cast<std::int32_t>(m_number) : 0; }
  std::uint32_t UI4() const { return m_vt == VT_UI4 ? m_number : 0; }
  const std::string& Text() const { return m_text; }
  std::string TakeText() { return std::move(m_text); }

  friend bool operator==(const CVariant& a, const CVariant& b) {
    return a.m_vt == b.m_vt && a.m_number == b.m_number && a.m_text == b.m_text;
  }

 private:
  VARTYPE m_vt = VT_EMPTY;
  std::uint32_t m_number = 0;
  std::string m_text;
};

// Converts `in` to type `vt` into `out` (which may be `in`):
//   - to text: numbers in decimal, empty as "";
//   - to a number: a text of decimal digits with an optional sign and blanks
//     around it; empty as 0; the other number type when it fits;
//   - to VT_EMPTY: always empty (the caller wants no value).
// DISP_E_TYPEMISMATCH for a text that is no number, DISP_E_OVERFLOW for a
// number that does not fit, DISP_E_BADVARTYPE for a type not listed above.
// `out` is left unchanged on failure.
HRESULT ChangeType(const CVariant& in, VARTYPE vt, CVariant& out);

}  // namespace platform
