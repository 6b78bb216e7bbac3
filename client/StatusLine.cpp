/*
 * Builds a status line from a printf format and keeps the parts, so that Fitted can compose the
 * same line again with shorter texts.
 */
#include "client/StatusLine.h"

#include "client/DisplayText.h"
#include "foundation/PrintfFormat.h"

void CStatusLine::Set(std::string format, std::vector<std::string> texts, int number) {
  m_format = std::move(format);
  m_texts = std::move(texts);
  m_number = number;
  m_set = true;
  m_text = Compose(m_texts);
}

std::string CStatusLine::Compose(const std::vector<std::string>& quoted) const {
  std::string text;
  if (quoted.empty()) {
    // Without texts the format is taken literally, so a "%%" in it stays two characters.
    text = m_format;
  } else if (quoted.size() == 1) {
    FormatPrintfRuntime(m_format, text, quoted[0]);
  } else {
    FormatPrintfRuntime(m_format, text, quoted[0], quoted[1], m_number);
  }
  return text;
}

std::string CStatusLine::Fitted(const std::function<bool(const std::string&)>& fits) const {
  if (!m_set) return m_text;
  // Only the quoted texts vary between tries; Compose takes format and number from the members.
  return FitQuotingLine(m_texts, [this](const std::vector<std::string>& quoted) { return Compose(quoted); }, fits);
}
