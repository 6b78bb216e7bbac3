/*
 * Keeps each error's text and code at the same index of two vectors, adding at the back and
 * reading and removing at the front.
 */
#include "foundation/ErrorList.h"

bool CErrorList::HasErrors() const { return !m_errorCodes.empty(); }

std::string CErrorList::GetFirstError() const { return m_errorTexts.empty() ? std::string() : m_errorTexts.front(); }

std::uint32_t CErrorList::GetFirstErrorCode() const { return m_errorCodes.empty() ? 0 : m_errorCodes.front(); }

void CErrorList::RemoveFirstError() {
  if (!m_errorTexts.empty()) m_errorTexts.erase(m_errorTexts.begin());
  if (!m_errorCodes.empty()) m_errorCodes.erase(m_errorCodes.begin());
}

void CErrorList::AddError(std::uint32_t code, const char* text) {
  // A null pointer is sorted out first, because constructing a std::string from one is undefined
  // behaviour.
  m_errorTexts.push_back(text != nullptr ? std::string(text) : platform::LoadString(code));
  m_errorCodes.push_back(code);
}

void CErrorList::AddErrorText(std::string_view text, std::uint32_t code) {
  m_errorCodes.push_back(code);
  m_errorTexts.emplace_back(text);
}
