#pragma once
// How imported user words travel from the add-ons dialog to the server: the
// items text is cut into batches (CSV imports) and handed text by text to the
// main dialog, which sends each with the language "DE". The hand-over stops
// at the first text that could not be sent, so a failure is never followed by
// the success message.
#include <string>
#include <string_view>
#include <vector>

#include "client/ImportModel.h"

// The receiver of imported items: the main dialog (message 0x1600 between
// the client's own windows). `more` is set when further texts follow.
class IUserWordsImportSink {
 public:
  virtual ~IUserWordsImportSink() = default;
  // A new import of `items` items begins: what an earlier one left (a
  // failure that stopped it before its last text) no longer counts.
  virtual void OnImportStarting(int items) { (void)items; }
  // Sends `items`; false when they were not sent (the receiver has shown why).
  virtual bool OnUserWordsImported(const std::string& items, bool more) = 0;
};

// A CSV batch is handed on as soon as it holds more than this many items.
inline constexpr int kImportBatchItems = 1000;

// `text` without any "<xml>" and "</xml>".
std::string StripXmlWrapper(std::string text);

// The texts a CSV import hands on: counting "</userword>" from the start of
// the current batch, as soon as the count exceeds kImportBatchItems the batch
// up to and including that "</userword>" is one text (1001 items); the rest,
// possibly empty, is the last text. 1000 items give one text, 1001 items a
// batch and an empty last text.
std::vector<std::string> SplitImportBatches(const std::string& items);

// How many "<userword>" items `text` holds.
int CountUserWordItems(std::string_view text);

// Hands `items` (the import dialog's items text) to `sink`: without the
// "<xml>" wrappers, in batches for CSV imports and whole otherwise, each
// with `more` set but the last, after OnImportStarting with the number of
// items. Stops at the first text the sink refuses.
// `handedOver` becomes true once a text has been handed on (the user
// dictionary must then be read again). True when every text was sent.
bool HandOverImport(ImportKind kind, const std::string& items, IUserWordsImportSink& sink, bool& handedOver);
