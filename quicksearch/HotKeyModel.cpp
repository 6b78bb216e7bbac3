/*
 * Turns successive keyboard snapshots into a hot-key combination and its texts. Tick finds the
 * pressed key, updates the idle count, derives the new combination from the stored one and the
 * snapshot, and rebuilds the modifier text from the result.
 */
#include "quicksearch/HotKeyModel.h"

#include "foundation/LanguageSupport.h"
#include "quicksearch/QuickSearchStrings.h"

CHotKeyModel::CHotKeyModel(const CHotKeyCombination& combination, std::string language)
    : m_combination(combination), m_strLanguage(std::move(language)) {
  FormatHotKey(m_combination.m_nAlt, m_combination.m_nCtrl, m_combination.m_nShift, m_combination.m_nKey,
               m_strLanguage, m_strModifierText, m_strKeyText);
}

void CHotKeyModel::Tick(const CKeyboardState& keys) {
  m_strModifierText.clear();
  const bool alt = keys[VK_MENU], ctrl = keys[VK_CONTROL], shift = keys[VK_SHIFT];
  const bool anyModifier = alt || ctrl || shift;

  std::uint8_t pressed = 0;
  std::string pressedText;
  for (int vk = 'A'; vk <= 'Z' && pressed == 0; ++vk) {
    if (keys[static_cast<std::size_t>(vk)]) {
      pressed = static_cast<std::uint8_t>(vk);
      pressedText = std::string(1, static_cast<char>(vk));
    }
  }
  for (int vk = 0x70; vk <= 0x7B && pressed == 0; ++vk) {
    if (keys[static_cast<std::size_t>(vk)]) {
      pressed = static_cast<std::uint8_t>(vk);
      pressedText = "F" + std::to_string(vk - 0x6F);
    }
  }

  CHotKeyCombination& c = m_combination;
  // Tested before the count is reset, so the tick that ends the pause still sees it. With Ctrl+K
  // stored, Ctrl pressed after 100 idle ticks clears the stored Ctrl, counts as a new modifier
  // below and so drops the K.
  if (m_nIdleCount >= 100 && anyModifier) c.m_nAlt = c.m_nCtrl = c.m_nShift = 0;
  m_nIdleCount = anyModifier ? 0 : m_nIdleCount + 1;

  const bool storedModifier = c.m_nAlt != 0 || c.m_nCtrl != 0 || c.m_nShift != 0;
  if (c.m_nKey != 0) {
    // Only an additional modifier starts over; a released one matches no condition here, so the
    // combination survives letting go.
    if ((c.m_nCtrl == 0 && ctrl) || (c.m_nAlt == 0 && alt) || (c.m_nShift == 0 && shift)) {
      c.m_nKey = 0;
      m_strKeyText.clear();
      c.m_nAlt = alt;
      c.m_nCtrl = ctrl;
      c.m_nShift = shift;
    } else if (pressed != 0 && pressed != c.m_nKey && storedModifier) {
      c.m_nKey = pressed;
      m_strKeyText = pressedText;
    }
  } else if (pressed == 0) {
    c.m_nAlt = alt;
    c.m_nCtrl = ctrl;
    c.m_nShift = shift;
  } else if (storedModifier) {
    // Stored modifiers follow the keyboard only on ticks without a key, so a letter pressed before
    // the first modifier is not taken until it has been released.
    c.m_nKey = pressed;
    m_strKeyText = pressedText;
  }

  const CLanguageSupport texts;
  const std::pair<std::uint32_t, std::uint32_t> names[] = {
      {c.m_nCtrl, quicksearch::IDS_KEY_CTRL},
      {c.m_nShift, quicksearch::IDS_KEY_SHIFT},
      {c.m_nAlt, quicksearch::IDS_KEY_ALT},
  };
  for (const auto& [held, id] : names) {
    if (held == 0) continue;
    if (!m_strModifierText.empty()) m_strModifierText += " + ";
    m_strModifierText += "[" + texts.LoadStringForLanguage(id, m_strLanguage) + "]";
  }
}
