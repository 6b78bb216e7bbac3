#pragma once
// CUserWordsSender: sends user-dictionary changes ("<userword ...>" items)
// to the accessor: the user-dictionary dialog's changes and the batches of an
// import (message 0x1600, see UserWordsImport.h), with the refresh of the
// results after them and the note that an import succeeded, or, when it
// failed, how many of its words were stored and how many were not.
//
// CClientMainModel owns one sender and gives it the window (IClientMainView),
// the accessor driver, the accessor link (which runs one request at a time
// and shows failures), its interface language and the refresh (the current
// search run again); all of them must outlive the sender.
#include <functional>
#include <string>

#include "client/AccessorLink.h"
#include "client/ClientMainView.h"
#include "client/ComConnectionDriver.h"
#include "client/UserWordsImport.h"

class CUserWordsSender : public IUserWordsImportSink {
 public:
  // The error number of the servers' answer to a change command they did
  // not carry out whole: they refuse the items they cannot store as sent
  // and store the others, unless the dictionary takes no changes at all.
  static constexpr int kChangesRefused = -4;

  CUserWordsSender(IClientMainView& view, ICOMConnectionDriver& accessor, CAccessorLink& link,
                   const std::string& uiLanguage, std::function<void()> refresh);
  CUserWordsSender(const CUserWordsSender&) = delete;
  CUserWordsSender& operator=(const CUserWordsSender&) = delete;

  // Sends `changes` with the request language `language` and waits for the
  // accessor's confirmation; with `refresh` the state becomes ready and the
  // results are refreshed. Empty changes: true without a call. False (the
  // failure shown, STATE_OFFLINE) when a request is under way or the changes
  // were not confirmed.
  bool Send(const std::string& changes, const std::string& language, bool refresh);

  // One batch of an import with the language "DE", `moreFollow` set for all
  // but the last. False when the batch failed (the error is shown, then the
  // note with how many of the import's items were stored and how many were
  // not; the import stops); after the last batch the results are refreshed
  // and, when no batch failed, "Words have been successfully imported" is
  // shown.
  bool OnUserWordsImported(const std::string& changes, bool moreFollow) override;
  // A new import of `items` items: a failure of an earlier one (which
  // stopped before its last batch) does not keep this one from reporting
  // success, and its counts start from nothing.
  void OnImportStarting(int items) override;

 private:
  // How a request with changes ended.
  enum class Outcome {
    kStored,       // confirmed (or nothing to send)
    kNotSent,      // refused before it went out, or a request was under way
    kRefused,      // the server refused the items it could not store and kept the others
    kUnconfirmed,  // no confirmation: no answer, the connection lost, another error
  };
  Outcome SendChanges(const std::string& changes, const std::string& language, bool refresh);
  // The end of an import whose last batch is empty: the refresh, or the
  // oldest queued error. False when an error was shown.
  bool FinishEmptyImport();
  // The note after a failed import: how many of its items were stored and
  // how many were not.
  void ShowImportCounts();

  IClientMainView& m_view;
  ICOMConnectionDriver& m_accessor;
  CAccessorLink& m_link;
  const std::string& m_uiLanguage;
  const std::function<void()> m_refresh;
  bool m_importFailed = false;  // a batch of the import under way failed
  int m_importItems = 0;        // the items of the import under way, as announced
  int m_importHanded = 0;       // of them, handed on so far
  int m_importStored = 0;       // of them, stored by the server
};
