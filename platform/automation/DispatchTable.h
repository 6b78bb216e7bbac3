#pragma once
// The server side of late binding: an automation object answers name
// look-ups and calls by DISPID. CDispatchTable is the member table a class
// fills once (in place of a type library): DISPID, name, kind, argument and
// result types, and the code behind each member. Arguments are coerced to
// the declared types before the code runs, and the result to the declared
// result type after it, so callers may pass "25" for a number.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Variant.h"
#include "platform/automation/WireFormat.h"

namespace platform {

// One object created by a class factory and called through a connection.
// The server owns it; it lives until its caller releases it (closes the
// connection) and is only ever called on the server's main thread.
class CAutomationObject {
 public:
  virtual ~CAutomationObject() = default;
  // The DISPID of a member name (any letter case); DISP_E_UNKNOWNNAME when
  // there is none.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) = 0;
  // Calls a member. `flags` are the wire's dispatch kinds (method, property
  // get, property put, or method|get as scripts send). `args` are in natural
  // order; `argErr` gets the index of the argument at fault when the result
  // is DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
  virtual HRESULT Invoke(DISPID dispid, std::uint8_t flags, std::vector<CVariant>& args, CVariant& result,
                         std::uint32_t& argErr) = 0;
};

class CDispatchTable {
 public:
  // Code of a method: gets the coerced arguments, sets the result (its
  // retval; left empty for a member without one), returns S_OK or an error.
  using Method = std::function<HRESULT(std::span<const CVariant> args, CVariant& result)>;
  using Getter = std::function<HRESULT(CVariant& value)>;
  using Setter = std::function<HRESULT(const CVariant& value)>;

  // Adds a method with `params` argument types and a `result` type (VT_EMPTY:
  // none). A DISPID or name already used by another member is a programming
  // error and is refused (false).
  bool AddMethod(DISPID dispid, std::string name, std::vector<VARTYPE> params, VARTYPE result, Method code);
  // Adds the get or put half of a property; both halves share DISPID and name.
  bool AddPropertyGet(DISPID dispid, std::string name, VARTYPE type, Getter code);
  bool AddPropertyPut(DISPID dispid, std::string name, VARTYPE type, Setter code);

  HRESULT GetIDOfName(std::string_view name, DISPID& dispid) const;
  // Finds the member and the half that `flags` ask for (put before get
  // before method), checks the argument count (DISP_E_BADPARAMCOUNT), coerces
  // and calls. DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind the
  // member does not have.
  HRESULT Invoke(DISPID dispid, std::uint8_t flags, std::span<const CVariant> args, CVariant& result,
                 std::uint32_t& argErr) const;

 private:
  struct Member {
    std::string name;
    std::vector<VARTYPE> params;  // method
    VARTYPE resultType = VT_EMPTY;
    VARTYPE propertyType = VT_EMPTY;
    Method method;
    Getter getter;
    Setter setter;
  };
  Member* Claim(DISPID dispid, std::string name);

  std::map<DISPID, Member> m_members;
  std::map<std::string, DISPID> m_names;  // upper-case name -> DISPID
};

// An automation object whose members are a CDispatchTable; a server class
// derives from it and fills m_members in its constructor.
class CDispatchObject : public CAutomationObject {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) override {
    return m_members.GetIDOfName(name, dispid);
  }
  HRESULT Invoke(DISPID dispid, std::uint8_t flags, std::vector<CVariant>& args, CVariant& result,
                 std::uint32_t& argErr) override {
    return m_members.Invoke(dispid, flags, args, result, argErr);
  }

 protected:
  CDispatchTable m_members;
};

}  // namespace platform
