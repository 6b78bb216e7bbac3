/*
 * Converts between the stored form of a dictionary entry and its two texts. Encoding compresses
 * each text together with its NUL, enciphers it in whole blocks, puts the headword part's length
 * in front as a flag byte and base64-encodes the result. Decoding runs these steps backwards, and
 * can also derive the headword from the search word when the flag byte says so. Both public
 * decoders share Decode, and marking a pattern is a decode, a change to the headword and a new
 * encode.
 */
#include "engine/EntryCoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Base64Coder.h"

namespace {

// Expands the NUL-terminated text that starts the `length` deciphered bytes at
// `part` (the whole part when it holds no NUL) into `out`, without the NUL.
// False when the expansion does not fit `capacity` bytes with its NUL.
bool ExpandPart(const CCodeTable& table, unsigned char* part, std::size_t length, std::size_t capacity,
                std::string& out) {
  const void* nul = std::memchr(part, 0, length);
  std::size_t textLength = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - part) : length;
  // Ends the text for Expand even when no NUL was deciphered. With textLength == length this
  // writes one byte past the part, hence the spare bytes in Decode's buffer.
  part[textLength] = 0;  // the caller leaves room for it
  // Expand on the stack (no zero-filling of a capacity-sized string), then
  // copy only what was written.
  constexpr std::size_t kWorkSize = std::max(kMaxHeadwordLength, kMaxTranslationLength);
  unsigned char expanded[kWorkSize];
  bool truncated = false;
  const std::size_t n = table.Expand(part, textLength + 1, expanded, std::min(capacity, kWorkSize), &truncated);
  if (truncated || n == 0) return false;
  const void* end = std::memchr(expanded, 0, n);  // the text ends at its NUL
  out.assign(reinterpret_cast<const char*>(expanded),
             end ? static_cast<std::size_t>(static_cast<const unsigned char*>(end) - expanded) : n);
  return true;
}

// Compresses `text` with its NUL; false when it holds a NUL or a code byte or
// does not fit `limit` bytes with its NUL.
bool CompressPart(const CCodeTable& table, std::string_view text, std::size_t limit, std::string& coded) {
  if (text.size() + 1 > limit) return false;
  // On reading, a byte that is also a code of the table would be expanded and a NUL would end the
  // text early, so neither can be stored.
  for (unsigned char c : text)
    if (c == 0 || table.IsCode(c)) return false;
  coded.assign(text);
  coded += '\0';
  // Source and destination are the same buffer. The NUL is compressed along with the text so that
  // ExpandPart finds the end before any block padding.
  auto* bytes = reinterpret_cast<unsigned char*>(coded.data());
  coded.resize(table.Compress(bytes, coded.size(), bytes, coded.size()));
  return true;
}

}  // namespace

CEntryCoder::CEntryCoder(const CCodeTable& table, const CBlowfish& cipher, EntryTrace trace)
    : m_table(table), m_cipher(cipher), m_trace(std::move(trace)) {}

// A null `searchWord` makes the flag byte a plain length whatever its bits. Otherwise the derived
// bit means that no headword part is stored and the translation starts at byte 1.
bool CEntryCoder::Decode(std::string_view storedText, const std::string_view* searchWord, std::string& headword,
                         std::string& translation, bool& derived) const {
  headword.clear();
  translation.clear();
  derived = false;
  CBase64Coder coder;
  coder.Decode(storedText);
  const unsigned char* bytes = coder.GetData();
  const std::size_t n = coder.GetDataLength();
  if (bytes == nullptr || n == 0 || !m_cipher.IsKeyed()) return false;

  const unsigned char flag = bytes[0];
  std::size_t headwordPart = 0;
  if (searchWord != nullptr && (flag & kDerivedHeadwordFlag)) {
    derived = true;
  } else {
    headwordPart = flag;
    // Has to come before `rest` is computed: a headword part longer than the data would make that
    // unsigned subtraction wrap round.
    if (headwordPart % CBlowfish::kBlockSize != 0 || 1 + headwordPart > n) return false;
  }
  // Base64 padding adds up to two zero bytes: only whole blocks count.
  const std::size_t rest = n - 1 - headwordPart;
  // For example, flag 8 and two blocks of translation make 25 bytes, which may come back from
  // base64 as 27: rest is 27 - 1 - 8 = 18, and 18 - 18 % 8 = 16 bytes are deciphered.
  const std::size_t translationPart = rest - rest % CBlowfish::kBlockSize;
  if (translationPart == 0) return false;

  // Each deciphered part gets one spare byte for a terminating NUL.
  std::vector<unsigned char> work(headwordPart + 1 + translationPart + 1);
  unsigned char* headwordBytes = work.data();
  unsigned char* translationBytes = work.data() + headwordPart + 1;
  bool ok = m_cipher.Decrypt(bytes + 1 + headwordPart, translationBytes, translationPart);
  if (derived) {
    headword = DeriveHeadword(*searchWord, flag);
    // A derived headword does not go through ExpandPart, so its limit, with room for the NUL, is
    // checked here.
    ok = ok && headword.size() < kMaxHeadwordLength;
  } else {
    ok = ok && m_cipher.Decrypt(bytes + 1, headwordBytes, headwordPart) &&
         ExpandPart(m_table, headwordBytes, headwordPart, kMaxHeadwordLength, headword);
  }
  ok = ok && ExpandPart(m_table, translationBytes, translationPart, kMaxTranslationLength, translation);
  if (!ok) {
    headword.clear();
    translation.clear();
  }
  return ok;
}

bool CEntryCoder::DecodeWordTrans(std::string_view searchWord, std::string_view storedText, std::string& headword,
                                  std::string& translation) const {
  if (m_trace) {
    m_trace("CRVMediumMemory::DecodeWordTrans reached");
    m_trace("w2: " + std::string(storedText));
  }
  bool derived = false;
  const bool ok = Decode(storedText, &searchWord, headword, translation, derived);
  if (m_trace) {
    m_trace("word: " + headword + (derived ? " created from searchword: " + std::string(searchWord) : ""));
    m_trace("trans: " + translation);
    m_trace("CRVMediumMemory::DecodeWordTrans exit");
  }
  return ok;
}

bool CEntryCoder::DecodeStoredText(std::string_view storedText, std::string& headword,
                                   std::string& translation) const {
  bool derived = false;
  return Decode(storedText, nullptr, headword, translation, derived);
}

bool CEntryCoder::EncodeWordTrans(std::string_view headword, std::string_view translation,
                                  std::string& storedText) const {
  if (m_trace) m_trace("CRVMediumMemory::EncodeWordTrans reached");
  std::string codedHeadword;
  std::string codedTranslation;
  bool ok = m_cipher.IsKeyed() && CompressPart(m_table, headword, kMaxHeadwordLength, codedHeadword) &&
            CompressPart(m_table, translation, kMaxTranslationLength, codedTranslation);
  const std::size_t headwordPart = CBlowfish::GetPaddedLength(codedHeadword.size());
  const std::size_t translationPart = CBlowfish::GetPaddedLength(codedTranslation.size());
  // The length has to fit the single flag byte; 248 is the largest multiple of 8 that does.
  ok = ok && headwordPart <= kMaxHeadwordPart;
  if (ok) {
    std::vector<unsigned char> binary(1 + headwordPart + translationPart);
    binary[0] = static_cast<unsigned char>(headwordPart);
    ok = m_cipher.Encrypt(reinterpret_cast<const unsigned char*>(codedHeadword.data()), binary.data() + 1,
                          codedHeadword.size(), headwordPart) >= 0 &&
         m_cipher.Encrypt(reinterpret_cast<const unsigned char*>(codedTranslation.data()),
                          binary.data() + 1 + headwordPart, codedTranslation.size(), translationPart) >= 0;
    if (ok) {
      CBase64Coder coder;
      coder.Encode(binary.data(), binary.size());
      // Assigned only after both parts were enciphered, which lets MarkLikePatternEncoded try
      // again on an unchanged entry.
      storedText = coder.GetTextString();
    }
  }
  if (m_trace) {
    if (ok) m_trace("w2: " + storedText);
    m_trace("CRVMediumMemory::EncodeWordTrans exit");
  }
  return ok;
}

bool CEntryCoder::MarkLikePatternEncoded(std::string_view searchWord, std::string& storedText,
                                         std::string_view pattern1, std::string_view pattern2) const {
  if (m_trace) m_trace("CRVMediumMemory::MarkLikePatternEncoded reached");
  std::string headword;
  std::string translation;
  bool marked = false;
  if (DecodeWordTrans(searchWord, storedText, headword, translation)) {
    // A copy is marked so that the plain headword is still there when the marked one does not fit.
    // `pattern2` is tried only when `pattern1` marks nothing.
    std::string markedHeadword = headword;
    marked = MarkLikePattern(markedHeadword, pattern1, m_trace) ||
             MarkLikePattern(markedHeadword, pattern2, m_trace);
    // Re-encoding always gives the entry an explicit headword part, which
    // every reader of replies understands.
    if (!(marked && EncodeWordTrans(markedHeadword, translation, storedText))) {
      marked = false;
      // Also runs when nothing matched, so that an entry with a derived headword gets a stored one
      // here too.
      EncodeWordTrans(headword, translation, storedText);
    }
  }
  if (m_trace) m_trace("CRVMediumMemory::MarkLikePatternEncoded exit");
  return marked;
}
