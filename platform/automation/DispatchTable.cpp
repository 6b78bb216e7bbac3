/*
 * Stores members in two maps, upper-case name to DISPID and DISPID to member, and runs their code
 * with converted values. The Add methods go through Claim, which keeps the two maps one to one. A
 * caller turns a name into a DISPID with GetIDOfName and passes that to Invoke, which changes
 * neither map.
 */
#include "platform/automation/DispatchTable.h"

#include "platform/text/Cp1252.h"

namespace platform {

// Returns the existing member when name and DISPID both match, a new one when both are unused, and
// null when only one is taken. After 1 "Count", the pair 1 "COUNT" gives the same member, while 2
// "Count" and 1 "Size" are refused. The pointer stays valid because std::map does not move its
// nodes.
CDispatchTable::Member* CDispatchTable::Claim(DISPID dispid, std::string name) {
  const std::string key = MakeUpper1252(name);
  const auto named = m_names.find(key);
  if (named != m_names.end() && named->second != dispid) return nullptr;
  auto found = m_members.find(dispid);
  if (found != m_members.end()) {
    if (MakeUpper1252(found->second.name) != key) return nullptr;
    return &found->second;
  }
  m_names.emplace(key, dispid);
  Member& member = m_members[dispid];
  member.name = std::move(name);
  return &member;
}

bool CDispatchTable::AddMethod(DISPID dispid, std::string name, std::vector<VARTYPE> params, VARTYPE result,
                               Method code) {
  Member* member = Claim(dispid, std::move(name));
  if (member == nullptr || member->method || member->getter || member->setter) return false;
  member->params = std::move(params);
  member->resultType = result;
  member->method = std::move(code);
  return true;
}

bool CDispatchTable::AddPropertyGet(DISPID dispid, std::string name, VARTYPE type, Getter code) {
  Member* member = Claim(dispid, std::move(name));
  if (member == nullptr || member->method || member->getter) return false;
  // Both halves share propertyType, so a second half with another type would change the coercion
  // of the first.
  if (member->setter && member->propertyType != type) return false;
  member->propertyType = type;
  member->getter = std::move(code);
  return true;
}

bool CDispatchTable::AddPropertyPut(DISPID dispid, std::string name, VARTYPE type, Setter code) {
  Member* member = Claim(dispid, std::move(name));
  if (member == nullptr || member->method || member->setter) return false;
  if (member->getter && member->propertyType != type) return false;
  member->propertyType = type;
  member->setter = std::move(code);
  return true;
}

HRESULT CDispatchTable::GetIDOfName(std::string_view name, DISPID& dispid) const {
  const auto found = m_names.find(MakeUpper1252(name));
  if (found == m_names.end()) return DISP_E_UNKNOWNNAME;
  dispid = found->second;
  return S_OK;
}

HRESULT CDispatchTable::Invoke(DISPID dispid, std::uint8_t flags, std::span<const CVariant> args,
                               CVariant& result, std::uint32_t& argErr) const {
  result = CVariant();
  const auto found = m_members.find(dispid);
  if (found == m_members.end()) return DISP_E_MEMBERNOTFOUND;
  const Member& member = found->second;

  // A flag whose half is missing falls through to the next test: method|get runs the getter of a
  // property and the code of a method.
  if ((flags & wire::DISPATCH_PROPERTYPUT) && member.setter) {
    if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
    CVariant value;
    if (HRESULT hr = ChangeType(args[0], member.propertyType, value); FAILED(hr)) {
      argErr = 0;
      return hr;
    }
    return member.setter(value);
  }
  if ((flags & wire::DISPATCH_PROPERTYGET) && member.getter) {
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    CVariant value;
    HRESULT hr = member.getter(value);
    if (FAILED(hr)) return hr;
    if (HRESULT coerced = ChangeType(value, member.propertyType, result); FAILED(coerced)) return coerced;
    // Returns the getter's own HRESULT, so a success code other than S_OK survives.
    return hr;
  }
  if ((flags & wire::DISPATCH_METHOD) && member.method) {
    if (args.size() != member.params.size()) return DISP_E_BADPARAMCOUNT;
    std::vector<CVariant> coerced(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (HRESULT hr = ChangeType(args[i], member.params[i], coerced[i]); FAILED(hr)) {
        // The index counts from 0: a bad third argument gives 2, and the method's code has not
        // run.
        argErr = static_cast<std::uint32_t>(i);
        return hr;
      }
    }
    CVariant value;
    HRESULT hr = member.method(coerced, value);
    if (FAILED(hr)) return hr;
    // A failure here comes after the method has run, so its effects remain.
    if (HRESULT converted = ChangeType(value, member.resultType, result); FAILED(converted)) return converted;
    return hr;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace platform
