// Replacement texts of CRVMediumMemory: the pairs of the replacement-text
// file, their use on result lines and records, and the switch that turns
// them on.
#include "engine/CompTexts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "engine/EntryCoder.h"
#include "engine/RVMediumMemory.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "platform/ini/IniReader.h"
#include "platform/registry/Registry.h"

namespace {

constexpr const char* kProductKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\";
constexpr const char* kSettingsKey = "Settings\\";
constexpr const char* kSwitchName = "ReplaceCompTexts";

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's characters, so it lives only as long as they do; text of
// white space alone gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

// True when `text` is exactly what "%d" prints for some int.
bool IsCanonicalNumber(std::string_view text, int& value) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // Ten digits at most keep the sum well inside a long long, so the int range can be tested after
  // the loop: "2147483648" passes here and fails there. "0228" ends here for its leading zero,
  // while a lone "0" goes on.
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return false;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (negative) number = -number;
  // "-0" is refused because "%d" never prints it; as a from-text it therefore stays the two
  // literal characters.
  if (number < INT_MIN || number > INT_MAX || (negative && number == 0)) return false;
  value = static_cast<int>(number);
  return true;
}

// The 4-byte number stored as `value`, or false when there is none.
bool ReadSwitch(platform::RegRoot root, std::uint32_t& number) {
  CRegValue value(root, kProductKey, CRegValue::KEY_ALL_ACCESS, kSettingsKey, kSwitchName);
  platform::RegistryKey key;
  if (!value.OpenKey(key)) return false;
  platform::RegValueData data;
  // More than four bytes count as no value, so the caller goes on to the next root. A value
  // without bytes is accepted and gives 0.
  if (key.QueryValue(kSwitchName, data) != platform::RegResult::Ok || data.data.size() > 4) return false;
  number = 0;
  // The bytes are stored lowest first, so the loop starts at the last one: 01 00 00 00 gives 1,
  // and a single byte 02 gives 2.
  for (std::size_t i = data.data.size(); i-- > 0;) number = (number << 8) | static_cast<unsigned char>(data.data[i]);
  return true;
}

}  // namespace

// Both outputs are written only after every check has passed, so a skipped line leaves them as
// they were. Only the first "=" splits: "a=b=c" gives the from-text "a" and the to-text "b=c".
bool ParseCompLine(std::string_view line, std::string& from, std::string& to) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view rawFrom = Trim(line.substr(0, equals));
  const std::string_view rawTo = Trim(line.substr(equals + 1));
  if (rawFrom.find('|') != std::string_view::npos || rawTo.find('|') != std::string_view::npos) return false;
  int number = 0;
  // The mask keeps the low eight bits, also of negative or large numbers: "228" gives the byte
  // 0xE4, "-5" gives 0xFB and "256" gives a zero byte.
  if (IsCanonicalNumber(rawFrom, number)) from.assign(1, static_cast<char>(number & 0xFF));
  else from.assign(rawFrom);
  to.assign(rawTo);
  return true;
}

// New pairs are appended behind those already held, so reading a second file extends the list. The
// two vectors grow together; equal indexes form one pair.
std::size_t CCharReplacers::ReadFile(const std::string& path) {
  const auto lines = platform::ReadIniSection(path, kCompSection, kCompSectionBufferSize);
  std::size_t bytes = 0;
  if (!lines) return bytes;
  // The count takes in skipped lines as well, each with one byte for its terminator.
  for (const std::string& line : *lines) bytes += line.size() + 1;
  std::string from, to;
  for (const std::string& line : *lines) {
    if (!ParseCompLine(line, from, to)) continue;
    m_from.push_back(from);
    m_to.push_back(to);
  }
  return bytes;
}

// Each pair works on the text the earlier pairs left, so file order matters: with "a=b" before
// "b=c" an "a" ends up as "c", in the opposite order as "b".
void CCharReplacers::Apply(std::string& text) const {
  for (std::size_t i = 0; i < m_from.size(); ++i) ReplaceAll(text, m_from[i], m_to[i]);
}

// The result is true even for a missing file, which merely adds no pairs.
bool CRVMediumMemory::ReadCompFile(const std::string& path) {
  Trace("CRVMediumMemory::ReadCompFile reached");
  const std::size_t bytes = m_replacers.ReadFile(path);
  if (IsTraceOn()) Trace(std::to_string(bytes) + " bytes read");
  Trace("CRVMediumMemory::ReadCompFile exit");
  return true;
}

void CRVMediumMemory::ApplyCharReplacers(std::string& text) const { m_replacers.Apply(text); }

// A stored 0 is a value too: a user's 0 beats a machine's 1. The machine is asked only when the
// user's read fails, and with neither value the switch is off.
bool CRVMediumMemory::IsReplaceCompTextsOn() {
  std::uint32_t number = 0;
  // The user's own value wins; without one the machine's (set by the
  // administration console) counts.
  if (!ReadSwitch(HKEY_CURRENT_USER, number) && !ReadSwitch(HKEY_LOCAL_MACHINE, number)) return false;
  return number != 0;
}

// Rewrites result lines in place. A line without a "result" element, or lacking one of the four
// required children, stays untouched; the others are rebuilt from the fields read here, so further
// children are not carried over.
bool CRVMediumMemory::ReplaceCompTexts(std::vector<std::string>& lines) {
  const CEntryCoder coder(GetEntryCodeTable(), m_contentCipher);
  CXmlDoc doc;
  for (std::string& line : lines) {
    doc.SetDoc(line);
    if (!doc.FindElem("result")) continue;
    // Restarting from the first child on each look-up makes the order of the children in the line
    // irrelevant.
    auto child = [&doc](std::string_view name, std::string& value) {
      doc.ResetChildPos();
      if (!doc.FindChildElem(name)) return false;
      value = doc.GetChildData();
      return true;
    };
    std::string id, searchWord, relation, translation, status;
    if (!child("id", id) || !child("searchword", searchWord) || !child("relation", relation) ||
        !child("translation", translation))
      continue;
    if (IsTraceOn()) Trace("id:" + id + " sw:" + searchWord + " rel:" + relation + " trans:" + translation);
    // The length of the id alone picks the branch: over ten characters the line is handled as a
    // user entry with hex fields, otherwise as a dictionary entry with a coded translation.
    const bool userLine = id.size() > 10;
    ApplyCharReplacers(searchWord);
    if (userLine) {
      // The pairs must see the decoded characters; run on the hex form they could match its digits
      // and spoil the encoding.
      std::string decoded = HexDecode(relation);
      ApplyCharReplacers(decoded);
      relation = HexEncode(decoded);
      Trace("got user word");
      // The bar parts two hex strings, so it has to be found before decoding, and each half is
      // converted by itself. A translation without a bar is kept unchanged.
      const std::size_t bar = translation.find('|');
      if (bar != std::string::npos) {
        std::string word = HexDecode(std::string_view(translation).substr(0, bar));
        std::string word2 = HexDecode(std::string_view(translation).substr(bar + 1));
        ApplyCharReplacers(word);
        ApplyCharReplacers(word2);
        translation = HexEncode(word) + "|" + HexEncode(word2);
      }
      // The status is optional: when it is missing the string stays empty and an empty element is
      // written.
      child("status", status);
      line = "<result><id>" + MarkupEscaped(id) + "</id><status>" + MarkupEscaped(status) + "</status><searchword>" +
             MarkupEscaped(searchWord) + "</searchword><relation>" + MarkupEscaped(relation) + "</relation><translation>" +
             MarkupEscaped(translation) + "</translation></result>";
    } else {
      ApplyCharReplacers(relation);
      if (IsTraceOn()) Trace("got regular word " + translation);
      std::string headword, text, stored;
      // A text that does not decode, or whose replacement cannot be stored,
      // keeps its stored form.
      if (coder.DecodeStoredText(translation, headword, text)) {
        if (IsTraceOn()) {
          Trace("word: " + headword);
          Trace("trans: " + text);
        }
        ApplyCharReplacers(headword);
        ApplyCharReplacers(text);
        // The translation is overwritten only once encoding has succeeded, so a failure leaves the
        // old stored form for the line below.
        if (coder.EncodeWordTrans(headword, text, stored)) translation = stored;
        if (IsTraceOn()) Trace("w2: " + translation);
      }
      line = "<result><id>" + MarkupEscaped(id) + "</id><searchword>" + MarkupEscaped(searchWord) + "</searchword><relation>" +
             MarkupEscaped(relation) + "</relation><translation>" + MarkupEscaped(translation) + "</translation></result>";
    }
  }
  Trace("CRVMediumMemory::ReplaceCompTexts exit");
  return true;
}

// These records hold their fields as they are to be replaced, so unlike the result lines nothing
// is decoded or encoded here.
bool CRVMediumMemory::ApplyCharReplacersToUserEntries(std::vector<CSearchResultRecord>& records) const {
  for (CSearchResultRecord& record : records) {
    ApplyCharReplacers(record.headword);
    ApplyCharReplacers(record.category);
    ApplyCharReplacers(record.translation);
  }
  return true;
}

CReplaceCompSwitch::~CReplaceCompSwitch() {
  for (HeldHive* held : {&m_heldUser, &m_heldMachine})
    if (held->fd >= 0) ::close(held->fd);
}

// Takes a fingerprint of one hive file. A failed stat returns with `exists` false, which compares
// equal next time as long as the file stays away.
CReplaceCompSwitch::HiveState CReplaceCompSwitch::ReadState(HeldHive& held, bool user) {
  HiveState state;
  state.path = platform::RegistryHiveFile(user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE).string();
  struct stat st {};
  if (::stat(state.path.c_str(), &st) != 0) return state;
  state.exists = true;
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = static_cast<std::int64_t>(st.st_size);
  state.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // The descriptor is kept between calls and renewed when the path names another file, for
  // instance after a replacement; otherwise the counter would come from the old inode.
  if (held.fd < 0 || held.path != state.path || held.device != st.st_dev || held.inode != st.st_ino) {
    if (held.fd >= 0) ::close(held.fd);
    // Resetting first ensures that a failed open leaves -1 behind, not a closed descriptor number
    // that would be read or closed again.
    held = HeldHive{};
    const int fd = ::open(state.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0) return state;
    if (::fstat(fd, &opened) != 0) {
      ::close(fd);
      return state;
    }
    // The identity comes from the opened descriptor, since the file may have been exchanged after
    // the stat above.
    held = HeldHive{fd, state.path, opened.st_dev, opened.st_ino};
  }
  // The database header's file change counter, big-endian at offset 24.
  unsigned char counter[4] = {};
  // A short or failed read leaves the counter at 0, and the other fields still take part in the
  // comparison. The bytes 00 00 01 02 give 258.
  if (::pread(held.fd, counter, sizeof counter, 24) == static_cast<ssize_t>(sizeof counter))
    state.counter = static_cast<std::uint32_t>(counter[0]) << 24 | static_cast<std::uint32_t>(counter[1]) << 16 |
                    static_cast<std::uint32_t>(counter[2]) << 8 | counter[3];
  return state;
}

// Both states are read before comparing, because the caller stores both even if only one differs.
bool CReplaceCompSwitch::StatesChanged(HiveState& user, HiveState& machine) {
  user = ReadState(m_heldUser, true);
  machine = ReadState(m_heldMachine, false);
  return !m_known || !(user == m_user) || !(machine == m_machine);
}

bool CReplaceCompSwitch::IsOn() {
  std::lock_guard lock(m_mutex);
  // The states are taken before the value is read, so a write that comes in
  // between is seen by the next call. Reading may create the key, which
  // changes the hive once more: then the value is read again.
  HiveState user, machine;
  // The round limit stands first, so a hive that is written constantly cannot hold the caller
  // here; after three reads the latest answer is returned.
  for (int round = 0; round < 3 && StatesChanged(user, machine); ++round) {
    m_on = CRVMediumMemory::IsReplaceCompTextsOn();
    // The moved-from states are filled anew by the loop condition before they are used again.
    m_user = std::move(user);
    m_machine = std::move(machine);
    m_known = true;
  }
  return m_on;
}
