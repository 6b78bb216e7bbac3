#pragma once
// CSlotPatcher: writes the client setup ClientDeploy from its template copy
// with every slot (foundation/deployslots/ClientDeploySlots.h) filled in.
// The console's client-setup dialog and the server setup's installer carry
// it as a base.
//
// Values are written blank-padded to their slot's width, so the output keeps
// the template's length. A value that does not fit its slot is refused, never
// cut: a cut install folder or server address would give a setup that
// installs to the wrong place or cannot reach its server. Values that land
// inside the XML templates (server, fullappname, dicname) are XML-escaped
// first and must fit escaped.
#include <array>
#include <string>

#include "foundation/deployslots/ClientDeploySlots.h"

class CSlotPatcher {
 public:
  CSlotPatcher() = default;
  virtual ~CSlotPatcher() = default;

  // Reads the template at `templatePath`, replaces every occurrence of every
  // slot and writes the result to `outputPath` (both Windows-1252 path texts,
  // "\" or "/" separated), creating the output's folders. The output is
  // written to a temporary name beside it and renamed over it, with the
  // template's file mode, so a running copy of an older output keeps working
  // and a failed write leaves the old output as it was.
  // The values: server (the server address, written in double quotes), port
  // (written as "\"%d\""), version (the edition, "%d"), installoffice ("%d"),
  // appname, fullappname, dicname, language (the language code) and
  // installpath (empty for the client's default folder).
  // Returns 1 when the output was written, 0 otherwise; GetLastErrorText()
  // then says why (a missing template, a value that does not fit, a write
  // error). Nothing is shown to the user.
  virtual int Patch(std::string templatePath, std::string outputPath, std::string server, int port, int version,
                    int installoffice, std::string appname, std::string fullappname, std::string dicname,
                    std::string language, std::string installpath);

  // Why the last Patch failed (empty after a success).
  const std::string& GetLastErrorText() const { return m_lastError; }
  // The system's error code (errno) when the last Patch failed reading the
  // template or writing the output, so a message can say why in its own
  // language; 0 otherwise.
  int GetLastSystemError() const { return m_lastSystemError; }

  // The nine values in the order of clientdeploy::kSlots, each exactly its
  // slot's width.
  using SlotValues = std::array<std::string, clientdeploy::kSlotCount>;

  // Prepares the slot values from the Patch arguments. False, with the
  // reason in `reason`, when a value does not fit its slot or holds a NUL.
  static bool PrepareSlotValues(const std::string& server, int port, int version, int installoffice,
                                const std::string& appname, const std::string& fullappname, const std::string& dicname,
                                const std::string& language, const std::string& installpath, SlotValues& values,
                                std::string& reason);

  // Replaces, from the front, every slot text found in `data` by its value
  // (slots tried in the order of clientdeploy::kSlots at each place where the
  // marker begins); the scan goes on after a written value, so a value that
  // happens to hold a slot text is never taken for a slot. Returns the number
  // of slots written.
  static int ReplaceSlots(std::string& data, const SlotValues& values);

 private:
  int Fail(std::string reason);

  std::string m_lastError;
  int m_lastSystemError = 0;
};
