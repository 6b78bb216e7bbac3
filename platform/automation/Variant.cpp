/*
 * Names result codes and converts values between the variant types. Both number targets share one
 * path: the source is reduced to a sign and a 64-bit magnitude, by ParseDecimal when it is text,
 * and the target's range is checked on that pair. The output is assigned only once a conversion
 * has succeeded.
 */
#include "platform/automation/Variant.h"

#include <cstdio>
#include <limits>

namespace platform {

std::string HResultText(HRESULT hr) {
  struct Named {
    HRESULT code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {S_OK, "S_OK"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_FAIL, "E_FAIL"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
      {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
      {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
      {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
      {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
      {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
      {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
      {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
      {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
      {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE"},
      {RPC_E_INVALID_DATAPACKET, "RPC_E_INVALID_DATAPACKET"},
      {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
      {RPC_E_TIMEOUT, "RPC_E_TIMEOUT"},
  };
  for (const Named& named : kNames) {
    if (named.code == hr) return named.name;
  }
  char buffer[16];
  // Ten characters and the NUL fit the 16 bytes. The cast is there because %X takes an unsigned
  // value and failure codes are negative.
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

namespace {

// Parses an optionally signed decimal number with blanks around it into a
// magnitude and sign. TYPEMISMATCH for anything else, OVERFLOW past 2^32.
HRESULT ParseDecimal(std::string_view text, bool& negative, std::uint64_t& magnitude) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  negative = false;
  // At most one sign is taken; in "+-5" the second one then fails the digit test, as does the
  // blank in "- 5".
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Empty text, blanks alone or a lone sign are no number, although an empty variant converts to
  // 0.
  if (text.empty()) return DISP_E_TYPEMISMATCH;
  magnitude = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') return DISP_E_TYPEMISMATCH;
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    // Holding the magnitude at 2^32 keeps the next step at 42949672969 or less, so 64 bits cannot
    // wrap however long the text is. "99999999999x" thus still ends as a type mismatch, not an
    // overflow.
    if (magnitude > 0xFFFFFFFFull) {
      overflow = true;
      magnitude = 0xFFFFFFFFull + 1;  // keep scanning for stray characters
    }
  }
  return overflow ? DISP_E_OVERFLOW : S_OK;
}

}  // namespace

// The new value is built as a temporary before the assignment, which is what lets `out` be the
// same object as `in`.
HRESULT ChangeType(const CVariant& in, VARTYPE vt, CVariant& out) {
  switch (vt) {
    case VT_EMPTY:
      out = CVariant();
      return S_OK;
    case VT_BSTR:
      switch (in.Type()) {
        case VT_BSTR: out = CVariant(in.Text()); return S_OK;
        case VT_EMPTY: out = CVariant(std::string()); return S_OK;
        case VT_I4: out = CVariant(std::to_string(in.I4())); return S_OK;
        case VT_UI4: out = CVariant(std::to_string(in.UI4())); return S_OK;
      }
      return DISP_E_BADVARTYPE;
    case VT_I4:
    case VT_UI4: {
      bool negative = false;
      std::uint64_t magnitude = 0;
      switch (in.Type()) {
        // Leaves the magnitude at 0, so empty becomes the number 0.
        case VT_EMPTY: break;
        case VT_I4:
          negative = in.I4() < 0;
          // Widened before negating, since -(-2147483648) does not fit in 32 bits.
          magnitude = negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(in.I4()))
                               : static_cast<std::uint64_t>(in.I4());
          break;
        case VT_UI4: magnitude = in.UI4(); break;
        case VT_BSTR:
          if (HRESULT hr = ParseDecimal(in.Text(), negative, magnitude); FAILED(hr)) return hr;
          break;
        default: return DISP_E_BADVARTYPE;
      }
      // Without this, "-0" would fail as negative when the target is VT_UI4.
      if (magnitude == 0) negative = false;  // "-0"
      if (vt == VT_I4) {
        // The negative side reaches one further: "-2147483648" fits VT_I4, "2147483648" overflows.
        const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        if (magnitude > limit) return DISP_E_OVERFLOW;
        const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude);
        out = CVariant(static_cast<std::int32_t>(value));
      } else {
        // A negative number is refused, not reinterpreted: -1 gives DISP_E_OVERFLOW, not
        // 4294967295.
        if (negative || magnitude > 0xFFFFFFFFull) return DISP_E_OVERFLOW;
        out = CVariant(static_cast<std::uint32_t>(magnitude));
      }
      return S_OK;
    }
  }
  return DISP_E_BADVARTYPE;
}

}  // namespace platform
