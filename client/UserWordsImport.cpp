#include "client/UserWordsImport.h"

#include <string_view>


namespace {

constexpr std::string_view kItemEnd = "</userword>";

void RemoveAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

}  // namespace

std::string StripXmlWrapper(std::string text) {
  RemoveAll(text, "<xml>");
  RemoveAll(text, "</xml>");
  return text;
}

int CountUserWordItems(std::string_view text) {
  static constexpr std::string_view kItemStart = "<userword";
  int count = 0;
  for (std::size_t at = text.find(kItemStart); at != std::string_view::npos; at = text.find(kItemStart, at + 1)) {
    const std::size_t next = at + kItemStart.size();
    if (next < text.size() && std::string_view(" \t\r\n/>").find(text[next]) != std::string_view::npos) ++count;
  }
  return count;
}

std::vector<std::string> SplitImportBatches(const std::string& items) {
  std::vector<std::string> batches;
  std::size_t batchStart = 0;
  int count = 0;
  for (std::size_t at = items.find(kItemEnd); at != std::string::npos; at = items.find(kItemEnd, at)) {
    at += kItemEnd.size();
    if (++count > kImportBatchItems) {
      batches.push_back(items.substr(batchStart, at - batchStart));
      batchStart = at;
      count = 0;
    }
  }
  batches.push_back(items.substr(batchStart));
  return batches;
}

bool HandOverImport(ImportKind kind, const std::string& items, IUserWordsImportSink& sink, bool& handedOver) {
  const std::string text = StripXmlWrapper(items);
  const std::vector<std::string> texts =
      kind == ImportKind::kCsv ? SplitImportBatches(text) : std::vector<std::string>{text};
  sink.OnImportStarting(CountUserWordItems(text));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    handedOver = true;
    if (!sink.OnUserWordsImported(texts[i], i + 1 < texts.size())) return false;
  }
  return true;
}
