#include "tools/dictc/FileSetWriter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <numeric>

#include "engine/CodeTable.h"
#include "engine/EntryCoder.h"
#include "foundation/Base64Coder.h"
#include "foundation/Blowfish.h"
#include "platform/fs/AtomicFile.h"
#include "tools/dictc/ArchiveWriter.h"
#include "tools/dictc/PlainText.h"

namespace dictc {
namespace {

using fileset::AppendInt32;

struct Tables {
  CCodeTable entryText;   // t1 ("DE") or t2
  CCodeTable searchWord;  // t3 ("DE") or t4
};

void LoadTables(Tables& tables, bool german, bool staticTables) {
  if (staticTables) {
    if (german) LoadStaticCodeTables(&tables.entryText, nullptr, &tables.searchWord, nullptr);
    else LoadStaticCodeTables(nullptr, &tables.entryText, nullptr, &tables.searchWord);
  }
  tables.entryText.BuildExpansionTable();
  tables.searchWord.BuildExpansionTable();
}

// The first byte of `text` that `table` cannot give back unchanged (NUL, or
// one of its codes), or -1 when there is none.
int UncodableByte(const CCodeTable& table, const std::string& text) {
  for (unsigned char c : text)
    if (c == 0 || table.IsCode(c)) return c;
  return -1;
}

std::string ByteName(int byte) {
  char name[16];
  std::snprintf(name, sizeof name, "0x%02X", byte);
  return name;
}

// The binary form of an entry (what the .TRN holds) through the engine's own
// entry coder and its compressed search word; an empty result, or the reason
// the set cannot carry the entry.
std::string EncodeEntry(const CEntryCoder& coder, const Tables& tables, const DictEntry& source,
                        std::string& record, std::string& word) {
  // Characters the table uses as codes are written in their plain forms
  // where they have one; the key stays.
  DictEntry entry = source;
  entry.headword = PlainForm(source.headword, tables.entryText);
  entry.translation = PlainForm(source.translation, tables.entryText);
  for (const auto& [part, text] : {std::pair<const char*, const std::string*>{"headword", &entry.headword},
                                   {"translation", &entry.translation}}) {
    const int byte = UncodableByte(tables.entryText, *text);
    if (byte >= 0) return std::string("the ") + part + " holds the byte " + ByteName(byte) + ", a code of the entry-text table";
  }
  const int byte = UncodableByte(tables.searchWord, entry.key);
  if (byte >= 0) return "the search word holds the byte " + ByteName(byte) + ", a code of the search-word table";
  std::string stored;
  if (!coder.EncodeWordTrans(entry.headword, entry.translation, stored)) return "the entry coder refuses it";
  CBase64Coder base64;
  base64.Decode(stored);
  // Decoding pads to whole groups of three; the record is the exact bytes.
  const auto tail = stored.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, stored.size()));
  const auto padding = static_cast<std::size_t>(std::count(tail, stored.end(), '='));
  record = base64.GetDataString();
  record.resize(stored.size() / 4 * 3 - padding);
  if (record.empty() || static_cast<unsigned char>(record[0]) > fileset::kMaxPaddedHeadword)
    return "the coded headword is longer than a record allows";
  if (record.size() > fileset::kMaxRecordLength) return "the coded entry is longer than a record allows";
  word = tables.searchWord.Compress(std::string_view(entry.key.c_str(), entry.key.size() + 1));
  if (word.empty()) return "the search word cannot be compressed";
  return {};
}

std::string WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  const std::string error = platform::WriteFileAtomically(file, bytes);
  return error.empty() ? std::string() : file.string() + ": " + error;
}

// The bytes of the set's files that the entries fill.
struct SetBytes {
  std::string ids;                          // per entry: search word, category and record offsets
  std::string swa;                          // the compressed search words
  std::string kat = std::string(1, '\0');   // the categories, each once
  std::string trn;                          // the header, then the records
  std::string bitmap;                       // the .DIC's selection: one bit per entry
  std::size_t expandedSwa = 0;              // the search words' length uncompressed
};

// Adds the entries to `bytes` in index order: ascending by sort key, source
// order among equals. False, with the reason in report.error, when an entry
// cannot be encoded and may not be left out.
bool AddEntries(const EntrySet& set, const Tables& tables, const CEntryCoder& coder, const WriterOptions& options,
                SetBytes& bytes, WriteReport& report) {
  std::vector<std::size_t> order(set.entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return set.entries[a].key < set.entries[b].key;
  });
  const std::size_t header = bytes.trn.size();
  std::map<std::string, std::int32_t> categoryOffsets{{"", 0}};
  std::string record, word;
  for (std::size_t index : order) {
    const DictEntry& entry = set.entries[index];
    const std::string reason = EncodeEntry(coder, tables, entry, record, word);
    if (!reason.empty()) {
      // Never left out unnoticed: the caller decides, by the entry's name.
      std::string named = "entry \"" + entry.headword + "\" (search word \"" + entry.key + "\"): " + reason;
      if (!options.skipUncodable) {
        report.error = "cannot encode " + named;
        return false;
      }
      report.leftOut.push_back(std::move(named));
      ++report.skipped;
      continue;
    }
    auto [category, added] =
        categoryOffsets.try_emplace(entry.category, static_cast<std::int32_t>(bytes.kat.size()));
    if (added) {
      bytes.kat += entry.category;
      bytes.kat += '\0';
    }
    AppendInt32(bytes.ids, static_cast<std::int32_t>(bytes.expandedSwa));
    AppendInt32(bytes.ids, category->second);
    AppendInt32(bytes.ids, static_cast<std::int32_t>(bytes.trn.size() - header));
    bytes.expandedSwa += entry.key.size() + 1;
    bytes.swa += word;
    bytes.trn += record;
    const std::size_t k = report.written++;
    if (k % 8 == 0) bytes.bitmap += '\0';
    if (entry.selected) {
      bytes.bitmap.back() = static_cast<char>(bytes.bitmap.back() | (1 << (k % 8)));
      ++report.selected;
    }
  }
  return true;
}

// The .DIC: its magic, check value, name and the selection.
std::string DicBytes(const std::string& name, std::size_t selected, const CDictionaryKeys& keys,
                     const std::string& bitmap) {
  std::string dic(fileset::kDicMagic, sizeof fileset::kDicMagic);
  AppendInt32(dic, fileset::DicCheckValue(static_cast<std::int32_t>(selected), name, keys.CheckConstant()));
  dic.append(fileset::kDicNameOffset - fileset::kDicReservedOffset, '\0');
  dic += name;
  dic += '\0';
  dic += bitmap;
  return dic;
}

// The .BSF: the German and the English description lists, then the base
// forms ascending by sort word (so the engine needs no sorting at load).
// A form whose description is empty or finds no place in its list is left
// out; `count` gets the number of records written.
std::string BaseFormBytes(const std::vector<BaseForm>& baseForms, std::size_t& count) {
  std::vector<std::string> germanList, englishList;
  auto number = [](std::vector<std::string>& list, const std::string& text) {
    const auto found = std::find(list.begin(), list.end(), text);
    if (found != list.end()) return static_cast<int>(found - list.begin());
    if (list.size() + 1 >= fileset::kMaxDescriptions) return -1;
    list.push_back(text);
    return static_cast<int>(list.size() - 1);
  };
  std::vector<const BaseForm*> forms;
  for (const BaseForm& form : baseForms) forms.push_back(&form);
  std::stable_sort(forms.begin(), forms.end(),
                   [](const BaseForm* a, const BaseForm* b) { return a->sortWord < b->sortWord; });
  std::string records;
  for (const BaseForm* formPointer : forms) {
    const BaseForm& form = *formPointer;
    const int g = number(germanList, form.descriptionGerman);
    const int e = number(englishList, form.descriptionEnglish);
    if (g < 0 || e < 0 || form.descriptionGerman.empty() || form.descriptionEnglish.empty()) continue;
    for (const std::string* text : {&form.sortWord, &form.word, &form.baseWord}) {
      records += *text;
      records += '\0';
    }
    records += static_cast<char>(g);
    records += static_cast<char>(e);
    ++count;
  }
  std::string bsf;
  for (const auto* list : {&germanList, &englishList}) {
    for (const std::string& text : *list) {
      bsf += text;
      bsf += '\0';
    }
    bsf += '\0';
  }
  bsf += records;
  bsf += fileset::kBaseFormsEnd;
  bsf += '\0';
  return bsf;
}

// Writes the archives of the set `base` (its path without extension), each
// on a thread of its own: deflating is most of the writing time. Without
// `bsf` an old .BSF is removed. The first error; empty when all were written.
std::string WriteArchives(const std::filesystem::path& base, const std::string& baseName, const CDictionaryKeys& keys,
                          const SetBytes& bytes, const std::string* bsf) {
  auto withExt = [&](const char* ext) { return std::filesystem::path(base.string() + ext); };
  const std::pair<const char*, const std::string*> archiveFiles[] = {
      {fileset::kExtIndex, &bytes.ids}, {fileset::kExtSearchWords, &bytes.swa},
      {fileset::kExtCategories, &bytes.kat}, {fileset::kExtBaseForms, bsf}};
  std::vector<std::future<std::string>> writes;
  for (const auto& [ext, content] : archiveFiles) {
    if (content == nullptr) {
      std::error_code ec;
      std::filesystem::remove(withExt(ext), ec);
      continue;
    }
    // The entry is named after the file; readers take entry 0 whatever its name.
    writes.push_back(std::async(std::launch::async | std::launch::deferred, WriteArchive, withExt(ext),
                                baseName + ext, std::cref(*content), std::cref(keys.ArchivePassword())));
  }
  std::string error;
  for (auto& write : writes) {
    const std::string written = write.get();
    if (error.empty()) error = written;
  }
  return error;
}

}  // namespace

WriteReport WriteFileSet(const EntrySet& set, const CDictionaryKeys& keys,
                         const WriterOptions& options, const std::filesystem::path& folder,
                         const std::string& baseName) {
  WriteReport report;
  if (!keys.IsValid()) {
    report.error = "no valid keys";
    return report;
  }
  const bool german = set.language == "DE" || set.language == "GER";
  Tables tables;
  LoadTables(tables, german, options.staticTables);
  CBlowfish blowfish;
  blowfish.SetKey(keys.ContentKey());
  const CEntryCoder coder(tables.entryText, blowfish);

  SetBytes bytes;
  bytes.trn = fileset::TrnHeader(options.year);
  if (!AddEntries(set, tables, coder, options, bytes, report)) return report;
  if (bytes.trn.size() > 0x7FFFFFFF || bytes.expandedSwa > 0x7FFFFFFF) {
    report.error = "the set is too large for 32-bit offsets";
    return report;
  }
  const std::string dic = DicBytes(options.name, report.selected, keys, bytes.bitmap);
  const std::string bsf = options.writeBaseForms ? BaseFormBytes(set.baseForms, report.baseForms) : std::string();

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path base = folder / baseName;
  report.error = WriteArchives(base, baseName, keys, bytes, options.writeBaseForms ? &bsf : nullptr);
  if (!report.error.empty()) return report;
  report.error = WriteFile(std::filesystem::path(base.string() + fileset::kExtDic), dic);
  if (report.error.empty()) report.error = WriteFile(std::filesystem::path(base.string() + fileset::kExtTrans), bytes.trn);
  report.trnBytes = bytes.trn.size();
  report.ok = report.error.empty();
  return report;
}

}  // namespace dictc
