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

  // Entries in index order: ascending by sort key, source order among equals.
  std::vector<std::size_t> order(set.entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return set.entries[a].key < set.entries[b].key;
  });

  std::string ids, swa, kat(1, '\0'), trn = fileset::TrnHeader(options.year), bitmap;
  const std::size_t header = trn.size();
  std::map<std::string, std::int32_t> categoryOffsets{{"", 0}};
  std::size_t expandedSwa = 0;
  std::string record, word;
  for (std::size_t index : order) {
    const DictEntry& entry = set.entries[index];
    const std::string reason = EncodeEntry(coder, tables, entry, record, word);
    if (!reason.empty()) {
      // Never left out unnoticed: the caller decides, by the entry's name.
      std::string named = "entry \"" + entry.headword + "\" (search word \"" + entry.key + "\"): " + reason;
      if (!options.skipUncodable) {
        report.error = "cannot encode " + named;
        return report;
      }
      report.leftOut.push_back(std::move(named));
      ++report.skipped;
      continue;
    }
    auto [category, added] =
        categoryOffsets.try_emplace(entry.category, static_cast<std::int32_t>(kat.size()));
    if (added) {
      kat += entry.category;
      kat += '\0';
    }
    AppendInt32(ids, static_cast<std::int32_t>(expandedSwa));
    AppendInt32(ids, category->second);
    AppendInt32(ids, static_cast<std::int32_t>(trn.size() - header));
    expandedSwa += entry.key.size() + 1;
    swa += word;
    trn += record;
    const std::size_t k = report.written++;
    if (k % 8 == 0) bitmap += '\0';
    if (entry.selected) {
      bitmap.back() = static_cast<char>(bitmap.back() | (1 << (k % 8)));
      ++report.selected;
    }
  }
  if (trn.size() > 0x7FFFFFFF || expandedSwa > 0x7FFFFFFF) {
    report.error = "the set is too large for 32-bit offsets";
    return report;
  }

  std::string dic(fileset::kDicMagic, sizeof fileset::kDicMagic);
  AppendInt32(dic, fileset::DicCheckValue(static_cast<std::int32_t>(report.selected), options.name,
                                          keys.CheckConstant()));
  dic.append(fileset::kDicNameOffset - fileset::kDicReservedOffset, '\0');
  dic += options.name;
  dic += '\0';
  dic += bitmap;

  std::string bsf;
  if (options.writeBaseForms) {
    std::vector<std::string> germanList, englishList;
    auto number = [](std::vector<std::string>& list, const std::string& text) {
      const auto found = std::find(list.begin(), list.end(), text);
      if (found != list.end()) return static_cast<int>(found - list.begin());
      if (list.size() + 1 >= fileset::kMaxDescriptions) return -1;
      list.push_back(text);
      return static_cast<int>(list.size() - 1);
    };
    // Ascending by sort word, so the engine needs no sorting at load.
    std::vector<const BaseForm*> forms;
    for (const BaseForm& form : set.baseForms) forms.push_back(&form);
    std::stable_sort(forms.begin(), forms.end(),
                     [](const BaseForm* a, const BaseForm* b) { return a->sortWord < b->sortWord; });
    std::string records;
    for (const BaseForm* formPointer : forms) {
      const BaseForm& form = *formPointer;
      const int g = number(germanList, form.descriptionGerman);
      const int e = number(englishList, form.descriptionEnglish);
      if (g < 0 || e < 0 || form.descriptionGerman.empty() || form.descriptionEnglish.empty())
        continue;
      for (const std::string* text : {&form.sortWord, &form.word, &form.baseWord}) {
        records += *text;
        records += '\0';
      }
      records += static_cast<char>(g);
      records += static_cast<char>(e);
      ++report.baseForms;
    }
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
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path base = folder / baseName;
  auto withExt = [&](const char* ext) { return std::filesystem::path(base.string() + ext); };

  const std::pair<const char*, const std::string*> archiveFiles[] = {
      {fileset::kExtIndex, &ids}, {fileset::kExtSearchWords, &swa},
      {fileset::kExtCategories, &kat}, {fileset::kExtBaseForms, &bsf}};
  // Deflating is most of the writing time; the archives are independent.
  std::vector<std::future<std::string>> writes;
  for (const auto& [ext, bytes] : archiveFiles) {
    if (ext == fileset::kExtBaseForms && !options.writeBaseForms) {
      std::filesystem::remove(withExt(ext), ec);
      continue;
    }
    // The entry is named after the file; readers take entry 0 whatever its name.
    writes.push_back(std::async(std::launch::async | std::launch::deferred, WriteArchive, withExt(ext),
                                baseName + ext, std::cref(*bytes), std::cref(keys.ArchivePassword())));
  }
  for (auto& write : writes) {
    const std::string error = write.get();
    if (report.error.empty()) report.error = error;
  }
  if (!report.error.empty()) return report;
  report.error = WriteFile(withExt(fileset::kExtDic), dic);
  if (report.error.empty()) report.error = WriteFile(withExt(fileset::kExtTrans), trn);
  report.trnBytes = trn.size();
  report.ok = report.error.empty();
  return report;
}

}  // namespace dictc
