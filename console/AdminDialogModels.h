#pragma once
// What the console's smaller dialogs decide, without widgets:
//   CAdminConnectionModel   - the connection data dialog (template 165)
//   CAdminClientDeployModel - the client-setup dialog (template 399)
//   CAdminWebOfficeModel    - the Office-integration setup dialog (400/401)
//   CAdminContactModel      - the administrator contact dialog (161)
// Each dialog reads its widgets, calls its model and writes the widgets back;
// the main window's model (CAdminDeskModel) sends and writes what they hand on.
#include <string>
#include <string_view>

#include "console/AdminDeskApp.h"
#include "foundation/deployslots/SlotPatcher.h"
#include "foundation/desktop/SocketTest.h"

class CAdminConnectionModel {
 public:
  static constexpr const char* kDefaultAddress = "localhost";
  static constexpr const char* kDefaultPort = "46601";
  // The port control takes at most five digits.
  static constexpr int kPortMaxChars = 5;
  static constexpr const char* kPortChars = "0123456789";

  // Reads the connection tag of the DictHost.xml text: its port and server
  // attributes become the shown and the remembered values. Without the tag
  // the defaults stay ("localhost", "46601").
  void ReadConnection(std::string_view dictHostText);

  const std::string& GetAddress() const { return m_address; }
  const std::string& GetPort() const { return m_port; }
  const std::string& GetRememberedAddress() const { return m_rememberedAddress; }
  const std::string& GetRememberedPort() const { return m_rememberedPort; }

  // The number of a port text: its leading decimal digits (0 when none).
  static int PortNumber(std::string_view text);
  // True when the entered values may go into the configuration files: the
  // address passes IsAcceptableHostName and the port is 1 to 5 digits
  // naming 1..65535.
  static bool Validate(std::string_view address, std::string_view port);
  // Fills the IP check for the entered values; listening is skipped when the
  // port is the remembered one, which the running server already serves.
  void PrepareCheck(CSocketTest& test, const std::string& address, const std::string& port) const;

 private:
  std::string m_address = kDefaultAddress;
  std::string m_port = kDefaultPort;
  std::string m_rememberedAddress;
  std::string m_rememberedPort;
};

class CAdminClientDeployModel {
 public:
  // The template and the written client setup, in the console's folder.
  static constexpr const char* kTemplateName = "ClientDeploy.wtm";
  static std::string OutputName();  // "ClientDeploy" (the program file of "ClientDeploy.exe")

  // Reads the connection tag of the DictHost.xml text into the address and
  // port texts (empty when missing).
  void ReadConnection(std::string_view dictHostText);
  const std::string& GetAddress() const { return m_address; }
  const std::string& GetPort() const { return m_port; }

  // What the dialog tells the user afterwards (warning icon).
  struct Outcome {
    bool written = false;
    std::string text;   // 10217 or 10216, formatted
    std::string title;  // 10240 or 10215
  };
  // Writes the client setup with `patcher`: template and output in the
  // program folder of `app`; the address and port shown; the edition;
  // installoffice 0; `appName` and `fullAppName` of the server's login
  // reply; no dictionary name; the console's language; `ownPath` when the
  // own path is chosen, else the empty path (the client's default folder).
  Outcome Build(CSlotPatcher& patcher, const CAdminDeskApp& app, const std::string& appName,
                const std::string& fullAppName, bool ownPathChosen, const std::string& ownPath) const;

 private:
  std::string m_address;
  std::string m_port;
};

class CAdminWebOfficeModel {
 public:
  // The longest address the quick-search installer carries (its slot).
  static std::size_t MaxAddressLength();

  // The address proposed for the quick-search installer: "http://", the
  // server attribute of the connection tag and "/Kelmorad2012" (no "http://"
  // when the attribute brings its own scheme); empty without the tag. The
  // administrator may change it.
  static std::string DefaultAddress(std::string_view dictHostText);

  // Why an address cannot go into the quick-search installer, whose tool
  // appends its page ("/asp/OfficeInt.asp?...") to it.
  enum class AddressProblem {
    None,
    TooLong,       // longer than MaxAddressLength()
    BadCharacter,  // a character no address holds (a blank, a quote, "<",
                   // "\", a control or non-ASCII character, "%" without two
                   // hex digits), or "?", "#", "[", "]" outside the host
    NoHost,        // no host name or address (after "http://" or "https://",
                   // any case, when one begins it), or a port not 1..65535
  };
  struct AddressCheck {
    AddressProblem problem = AddressProblem::None;
    char character = 0;  // BadCharacter: the first such character
  };
  // Checks in the order of the problems above: the host is a name of
  // letters, digits, "-" and "." or an address in brackets ("[::1]"),
  // optionally followed by ":" and a port; "user@" is no part of it. The
  // scheme may be left out: the quick-search tool then takes http.
  static AddressCheck CheckAddress(std::string_view address);
  // The message for an address that fails the check, in `language` (empty
  // when the address passes).
  static std::string AddressMessage(std::string_view address, std::string_view language);
};

// The administrator's contact, kept under HKLM UserInfo\ of the console's
// registry home, where the server reads it at its start and hands it to
// every client in its login replies (so a change reaches clients once the
// server restarts).
class CAdminContactModel {
 public:
  std::string name;
  std::string email;
  std::string phone;

  // Reads saname, saemail and saphone (empty when missing).
  void Load();
  // Writes all three as texts, also empty ones, creating the key. False when
  // a value could not be written.
  bool Save() const;
};
