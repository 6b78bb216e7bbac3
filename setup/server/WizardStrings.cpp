// The wizard's texts (see WizardStrings.h).
#include "setup/server/WizardStrings.h"

#include "platform/strings/StringTable.h"

namespace {

// Holds the wizard's German and English texts in one constant table and makes them available by
// number through a registration call. RegisterWizardStrings hands the whole table to the
// platform's string table, so it has to run before a page or a message looks up one of these ids.
// BuiltInAgreementText takes another path: it joins a separate list of German paragraphs into one
// string on each call and needs no registration. The two functions share no state, and the data
// they read is constant.
constexpr std::uint32_t E = 10000;  // English at id + 10000

// The bytes are single-byte characters as in Windows-1252, so \xFC is one u umlaut. A hex escape
// takes in every hex digit that follows, so the literal is closed and reopened before such a
// letter: "Zur\xFC" "ck" would otherwise read as \xFCc, while "F\xFCr" needs no break. Where a
// text holds %s, both languages hold exactly one, so the same argument fits either. The
// requirements stand at base plus edition: edition 2 gives 10261, in English 20261. The
// uninstaller text starts with two line breaks because it follows another text. The sheet caption
// and "Name" have one entry for both languages.
const platform::StringTableEntry kStrings[] = {
    {IDS_SHEET_CAPTION, "SETUP - KELMORAD 2012"},
    {IDS_SWITCH_LANGUAGE_TIP, "Wechseln der Sprache zu Englisch"},
    {IDS_SWITCH_LANGUAGE_TIP + E, "Switch language to German"},
    {IDS_BUTTON_NEXT, "Weiter"},
    {IDS_BUTTON_NEXT + E, "Next"},
    {IDS_BUTTON_BACK,
     "Zur\xFC"
     "ck"},
    {IDS_BUTTON_BACK + E, "Previous"},
    {IDS_BUTTON_CANCEL, "Abbrechen"},
    {IDS_BUTTON_CANCEL + E, "Cancel"},
    {IDS_BUTTON_HELP, "Hilfe"},
    {IDS_BUTTON_HELP + E, "Help"},
    {IDS_PAGE_LABEL, "Seite"},
    {IDS_PAGE_LABEL + E, "Page"},
    {IDS_PAGE_OF_LABEL, "von"},
    {IDS_PAGE_OF_LABEL + E, "of"},
    {IDS_BUTTON_FINISH, "Fertig stellen"},
    {IDS_BUTTON_FINISH + E, "Finish"},
    {IDS_REQUIREMENTS_BASE + 1,
     "Systemvoraussetzungen KELMORAD 2012 Einzelplatz\n\nHardware:\n- Prozessor mit 1 GHz oder mehr\n- 512 MB "
     "Arbeitsspeicher\n- 300 MB freier Festplattenspeicher\n\nSoftware:\n- Linux (Debian 12 oder neuer) mit grafischer "
     "Oberfl\xE4"
     "che\n- Qt 6 Laufzeitbibliotheken\n\nF\xFCr die Installation sind Administrationsrechte n\xF6tig."},
    {IDS_REQUIREMENTS_BASE + 1 + E,
     "System requirements KELMORAD 2012 Workstation\n\nHardware:\n- processor with 1 GHz or more\n- 512 MB memory\n- "
     "300 MB free disk space\n\nSoftware:\n- Linux (Debian 12 or later) with a graphical desktop\n- Qt 6 run-time "
     "libraries\n\nThe installation needs administrator privileges."},
    {IDS_REQUIREMENTS_BASE + 2,
     "Systemvoraussetzungen KELMORAD 2012 Netzwerk\n\nServer:\n- Prozessor mit 2 GHz oder mehr\n- 1 GB "
     "Arbeitsspeicher\n- 500 MB freier Festplattenspeicher\n- Linux (Debian 12 oder neuer), "
     "TCP/IP-Netzwerk\n\nArbeitspl\xE4tze:\n- Linux mit grafischer Oberfl\xE4"
     "che und Qt 6 Laufzeitbibliotheken\n- TCP/IP-Verbindung zum Server (ein freier Port, am besten 46001 - "
     "50000)\n\nF\xFCr die Installation sind Administrationsrechte n\xF6tig."},
    {IDS_REQUIREMENTS_BASE + 2 + E,
     "System requirements KELMORAD 2012 Network\n\nServer:\n- processor with 2 GHz or more\n- 1 GB memory\n- 500 MB "
     "free disk space\n- Linux (Debian 12 or later), TCP/IP network\n\nWorkstations:\n- Linux with a graphical desktop "
     "and the Qt 6 run-time libraries\n- TCP/IP connection to the server (a free port, preferably 46001 - "
     "50000)\n\nThe installation needs administrator privileges."},
    {IDS_REQUIREMENTS_BASE + 3,
     "Systemvoraussetzungen KELMORAD 2012 Intranet\n\nServer:\n- Windows Server 2003 oder neuer, oder Linux (Debian 12 "
     "oder neuer)\n- Internet Information Services (IIS) oder ein gleichwertiger Webserver\n- .NET Framework 3.5\n- 1 "
     "GB Arbeitsspeicher, 500 MB freier Festplattenspeicher\n\nArbeitspl\xE4tze:\n- ein aktueller Webbrowser\n\nF\xFCr "
     "die Installation sind Administrationsrechte n\xF6tig."},
    {IDS_REQUIREMENTS_BASE + 3 + E,
     "System requirements KELMORAD 2012 Intranet\n\nServer:\n- Windows Server 2003 or later, or Linux (Debian 12 or "
     "later)\n- Internet Information Services (IIS) or an equivalent web server\n- .NET Framework 3.5\n- 1 GB memory, "
     "500 MB free disk space\n\nWorkstations:\n- a current web browser\n\nThe installation needs administrator "
     "privileges."},
    {IDS_IPCHECK_WAIT,
     "Die Verbindungsdaten werden \xFC"
     "berpr\xFC"
     "ft. Dies kann einige Sekunden dauern.\n\nBitte warten..."},
    {IDS_IPCHECK_WAIT + E, "Checking the connection properties. This may take a few seconds.\n\nPlease wait..."},
    {IDS_IPCHECK_CAPTION, "Ung\xFCltige IP-Adresse"},
    {IDS_IPCHECK_CAPTION + E, "Invalid IP setting"},
    {IDS_IPCHECK_FAILED,
     "Unter dieser Adresse und diesem Port ist der Rechner nicht erreichbar!\n\nBitte pr\xFC"
     "fen Sie die Adresse und w\xE4hlen Sie einen freien Port zwischen 1 und 65535, den keine Firewall sperrt."},
    {IDS_IPCHECK_FAILED + E,
     "This machine cannot be reached at the given address and port!\n\nPlease check the address and choose a free port "
     "between 1 and 65535 that no firewall blocks."},
    {IDS_INTRANET_SUCCESS,
     "Die Installation von KELMORAD 2012 Intranet wurde erfolgreich abgeschlossen.\n\nDie Intranet-Seiten sind unter "
     "der Adresse http://%s/Kelmorad2012/ erreichbar."},
    {IDS_INTRANET_SUCCESS + E,
     "KELMORAD 2012 Intranet has been installed successfully.\n\nThe intranet pages can be reached at "
     "http://%s/Kelmorad2012/."},
    {IDS_CANCEL_QUESTION, "Wollen Sie die Installation wirklich abbrechen?"},
    {IDS_CANCEL_QUESTION + E, "Do you really wish to cancel the installation?"},
    {IDS_CANCEL_CAPTION, "Installation abbrechen?"},
    {IDS_CANCEL_CAPTION + E, "Cancel installation?"},
    {IDS_NO_WEB_SITE,
     "Auf diesem Rechner wurde keine Website des Webservers gefunden.\n\nBitte richten Sie eine Website ein und "
     "starten Sie die Installation erneut."},
    {IDS_NO_WEB_SITE + E,
     "No web site of the web server was found on this machine.\n\nPlease set up a web site and start the installation "
     "again."},
    {IDS_CONTACT_MISSING, "Bitte geben Sie Name, E-Mail-Adresse und Telefonnummer des Ansprechpartners ein."},
    {IDS_CONTACT_MISSING + E, "Please enter name, e-mail address and phone number of the contact person."},
    {IDS_CONTACT_MISSING_CAPTION, "Fehlende Benutzerdaten"},
    {IDS_CONTACT_MISSING_CAPTION + E, "Missing details"},
    {IDS_VDIR_NOT_CREATED,
     "Das virtuelle Verzeichnis konnte nicht angelegt werden.\n\nBitte legen Sie nach der Installation das virtuelle "
     "Verzeichnis \"Kelmorad2012\" von Hand an; es zeigt auf den Ordner Intranet/Web des Installationsverzeichnisses."},
    {IDS_VDIR_NOT_CREATED + E,
     "The virtual directory could not be created.\n\nPlease create the virtual directory \"Kelmorad2012\" by hand "
     "after the installation; it points to the folder Intranet/Web of the install directory."},
    {IDS_NO_INSTALLATION_DATA,
     "Die Installationsdaten (%s) k\xF6nnen nicht gelesen werden. Bitte starten Sie das Setup von einem "
     "vollst\xE4ndigen Installationsmedium."},
    {IDS_NO_INSTALLATION_DATA + E,
     "The installation data (%s) cannot be read. Please start the setup from a complete installation medium."},
    {IDS_TARGET_MISSING, "Bitte geben Sie das Zielverzeichnis der Installation an."},
    {IDS_TARGET_MISSING + E, "Please enter the target directory of the installation."},
    {IDS_ADDRESS_INVALID,
     "Bitte geben Sie den Rechnernamen oder die IP-Adresse an, unter der die Arbeitspl\xE4tze diesen Server "
     "erreichen, zum Beispiel woerterbuch.firma.de oder 192.168.1.10, wenn n\xF6tig mit dem Port "
     "(woerterbuch.firma.de:8080), ohne \"http://\" und ohne Pfad."},
    {IDS_ADDRESS_INVALID + E,
     "Please enter the host name or IP address at which the workstations reach this server, for example "
     "dictionary.company.com or 192.168.1.10, with the port if needed (dictionary.company.com:8080), without "
     "\"http://\" and without a path."},
    {IDS_ADDRESS_INVALID_CAPTION, "Ung\xFCltige Adresse"},
    {IDS_ADDRESS_INVALID_CAPTION + E, "Invalid address"},
    {IDS_CLIENT_SETUP_NOTE_CAPTION, "Wichtiger Hinweis!"},
    {IDS_CLIENT_SETUP_NOTE_CAPTION + E, "Important note!"},
    {IDS_CLIENT_SETUP_NOTE,
     "Das Client-Installationsprogramm 'ClientDeploy' wurde im Verzeichnis '%s' erzeugt. Um das W\xF6rterbuch auf "
     "einem Client-Rechner zu installieren, gen\xFCgt es, dieses Programm dort einmal zu starten."},
    {IDS_CLIENT_SETUP_NOTE + E,
     "Client setup 'ClientDeploy' has been created in directory '%s'. To install the dictionary on a client machine, "
     "just start the program once on the client."},
    {IDS_WELCOME_ADVICE,
     "Willkommen zur Installation von KELMORAD 2012.\n\nBitte beenden Sie alle laufenden Programme, bevor Sie mit der "
     "Installation fortfahren."},
    {IDS_WELCOME_ADVICE + E,
     "Welcome to the installation of KELMORAD 2012.\n\nPlease close all running programs before you continue with the "
     "installation."},
    {IDS_WELCOME_LEGAL,
     "Dieses Programm ist urheberrechtlich gesch\xFCtzt. Unerlaubtes Vervielf\xE4ltigen oder Verbreiten dieses "
     "Programms oder eines Teils davon wird straf- und zivilrechtlich verfolgt."},
    {IDS_WELCOME_LEGAL + E,
     "This program is protected by copyright law. Unauthorised copying or distribution of this program or any part of "
     "it will be prosecuted under civil and criminal law."},
    {IDS_AGREEMENT,
     "Nutzungsbestimmungen f\xFCr KELMORAD 2012\n\n1. Die Firma Kelmorad r\xE4umt Ihnen das nicht \xFC"
     "bertragbare Recht ein, die Software auf der Zahl von Rechnern zu nutzen, f\xFCr die Sie Lizenzen erworben "
     "haben.\n\n2. Die Software und die W\xF6rterbuchdaten d\xFCrfen weder ver\xE4ndert noch zur\xFC"
     "ckentwickelt, vermietet oder an Dritte weitergegeben werden.\n\n3. Die Firma Kelmorad haftet nur f\xFCr Vorsatz "
     "und grobe Fahrl\xE4ssigkeit.\n\n4. Es gilt das Recht der Bundesrepublik Deutschland."},
    {IDS_AGREEMENT + E,
     "Terms of use of KELMORAD 2012\n\n1. Kelmorad grants you the non-transferable right to use the software on as "
     "many machines as you have bought licences for.\n\n2. The software and the dictionary data must not be altered, "
     "reverse engineered, rented out or passed on to third parties.\n\n3. Kelmorad is liable for intent and gross "
     "negligence only.\n\n4. The laws of the Federal Republic of Germany apply."},
    {IDS_AGREE, "Ich bin mit den Nutzungsbestimmungen einverstanden"},
    {IDS_AGREE + E, "I agree to the terms of use"},
    {IDS_DESTINATION_TEXT,
     "Das Setup installiert KELMORAD 2012 in das unten angegebene Verzeichnis. Um ein anderes Verzeichnis zu "
     "w\xE4hlen, klicken Sie auf \"Durchsuchen...\"."},
    {IDS_DESTINATION_TEXT + E,
     "Setup installs KELMORAD 2012 into the directory below. To choose another directory, click \"Browse...\"."},
    {IDS_DESTINATION_GROUP, "Installationsverzeichnis"},
    {IDS_DESTINATION_GROUP + E, "Install directory"},
    {IDS_DESTINATION_LABEL, "Zielverzeichnis"},
    {IDS_DESTINATION_LABEL + E, "Target dir"},
    {IDS_BROWSE, "Durchsuchen..."},
    {IDS_BROWSE + E, "Browse..."},
    {IDS_START_TEXT,
     "Das Setup hat alle Angaben gesammelt und ist bereit, KELMORAD 2012 zu installieren.\n\nKlicken Sie auf "
     "\"Weiter\", um die Installation zu starten, oder auf \"Zur\xFC"
     "ck\", um Ihre Angaben zu \xE4ndern."},
    {IDS_START_TEXT + E,
     "Setup has collected all details and is ready to install KELMORAD 2012.\n\nClick \"Next\" to start the "
     "installation or \"Previous\" to change your details."},
    {IDS_PROGRESS_TEXT, "Die Installation kann einige Minuten dauern ... "},
    {IDS_PROGRESS_TEXT + E, "Installation may take some time..."},
    {IDS_PROGRESS_GROUP, "Installationsfortschritt"},
    {IDS_PROGRESS_GROUP + E, "Installation progress"},
    {IDS_PROGRESS_STATUS, "Die Installation wird vorbereitet..."},
    {IDS_PROGRESS_STATUS + E, "Preparing installation..."},
    {IDS_PROGRESS_STEP, "Aktion:"},
    {IDS_PROGRESS_STEP + E, "Step:"},
    {IDS_WEBDIR_TEXT,
     "Die Intranet-Seiten werden als virtuelles Verzeichnis \"Kelmorad2012\" in einer Website des Webservers "
     "eingerichtet. Bitte w\xE4hlen Sie die Website und geben Sie an, unter welcher Adresse die Arbeitspl\xE4tze "
     "diesen Server erreichen: Unter ihr rufen die Benutzer die Seiten auf, und die Schnellsuche, die sie von dort "
     "herunterladen, sucht dort."},
    {IDS_WEBDIR_TEXT + E,
     "The intranet pages are set up as the virtual directory \"Kelmorad2012\" in a web site of the web server. Please "
     "choose the web site and enter the address at which the workstations reach this server: the users open the "
     "pages there, and the quick search they download from them searches there."},
    {IDS_WEBDIR_GROUP, "Virtuelles Verzeichnis"},
    {IDS_WEBDIR_GROUP + E, "Virtual directory"},
    {IDS_WEBDIR_LABEL, "Virtuelles Verzeichnis:"},
    {IDS_WEBDIR_LABEL + E, "Virtual directory:"},
    {IDS_WEBDIR_ADDRESS_GROUP, "Adresse des Servers"},
    {IDS_WEBDIR_ADDRESS_GROUP + E, "Address of the server"},
    {IDS_WEBDIR_ADDRESS_LABEL, "Rechnername oder IP-Adresse f\xFCr die Arbeitspl\xE4tze:"},
    {IDS_WEBDIR_ADDRESS_LABEL + E, "Host name or IP address for the workstations:"},
    {IDS_IPCONFIG_TEXT,
     "Die Arbeitspl\xE4tze erreichen den KELMORAD 2012 Server \xFC"
     "ber die folgende Adresse und den folgenden Port. Das Setup pr\xFC"
     "ft, ob der Rechner dort erreichbar ist."},
    {IDS_IPCONFIG_TEXT + E,
     "The workstations reach the KELMORAD 2012 server at the following address and port. Setup checks that this "
     "machine can be reached there."},
    {IDS_IPCONFIG_GROUP, "Verbindungsdaten"},
    {IDS_IPCONFIG_GROUP + E, "Connection properties"},
    {IDS_IPCONFIG_ADDRESS, "IP-Adresse oder Rechnername des Servers"},
    {IDS_IPCONFIG_ADDRESS + E, "IP address or host name of the server"},
    {IDS_IPCONFIG_PORT, "Port (am besten im Bereich von 46001 - 50000)"},
    {IDS_IPCONFIG_PORT + E, "Port (choose one from 46001 - 50000)"},
    {IDS_FINISHED_SUCCESS,
     "Die Installation von KELMORAD 2012 wurde erfolgreich abgeschlossen.\n\nKlicken Sie auf \"Fertig stellen\", um "
     "das Setup zu beenden."},
    {IDS_FINISHED_SUCCESS + E, "KELMORAD 2012 has been installed successfully.\n\nClick \"Finish\" to close Setup."},
    {IDS_FINISHED_FAILURE,
     "Die Installation von KELMORAD 2012 ist fehlgeschlagen.\n\nEinzelheiten stehen in der Datei install.log im "
     "Zielverzeichnis. Bitte wenden Sie sich mit dieser Datei an den Support der Firma Kelmorad."},
    {IDS_FINISHED_FAILURE + E,
     "The installation of KELMORAD 2012 failed.\n\nThe file install.log in the target directory holds the details. "
     "Please send this file to the Kelmorad support."},
    {IDS_FINISHED_FAILURE_LOG,
     "Die Installation von KELMORAD 2012 ist fehlgeschlagen.\n\nEinzelheiten stehen in der Datei %s. Bitte wenden "
     "Sie sich mit dieser Datei an den Support der Firma Kelmorad."},
    {IDS_FINISHED_FAILURE_LOG + E,
     "The installation of KELMORAD 2012 failed.\n\nThe file %s holds the details. Please send this file to the "
     "Kelmorad support."},
    {IDS_FINISHED_FAILURE_NO_LOG,
     "Die Installation von KELMORAD 2012 ist fehlgeschlagen, bevor ein Installationsprotokoll geschrieben werden "
     "konnte.\n\nBitte pr\xFC" "fen Sie das Installationsverzeichnis und starten Sie die Installation erneut."},
    {IDS_FINISHED_FAILURE_NO_LOG + E,
     "The installation of KELMORAD 2012 failed before an installation log could be written.\n\nPlease check the "
     "installation directory and start the installation again."},
    {IDS_FINISHED_FAILURE_LOG_REFUSED,
     "Die Installation von KELMORAD 2012 ist fehlgeschlagen.\n\nEin Installationsprotokoll wurde nicht geschrieben: "
     "An der Stelle von %s steht keine Datei, sondern eine Verkn\xFCpfung oder etwas anderes, in das das Setup nicht "
     "schreibt. Bitte entfernen Sie es und starten Sie die Installation erneut."},
    {IDS_FINISHED_FAILURE_LOG_REFUSED + E,
     "The installation of KELMORAD 2012 failed.\n\nNo installation log was written: in the place of %s there is a "
     "link or something else that is no file, which Setup does not write to. Please remove it and start the "
     "installation again."},
    {IDS_FINISHED_FAILURE_UNINSTALLER,
     "\n\nWas bis dahin installiert wurde, entfernt das Deinstallationsprogramm %s: \xFC" "ber seinen Eintrag im "
     "Men\xFC oder als Administrator (root) mit sudo."},
    {IDS_FINISHED_FAILURE_UNINSTALLER + E,
     "\n\nWhat was installed up to then is removed by the uninstaller %s: through its menu entry, or as "
     "administrator (root) with sudo."},
    {IDS_FINISHED_INTRANET, "Die Installation von KELMORAD 2012 Intranet wurde erfolgreich abgeschlossen."},
    {IDS_FINISHED_INTRANET + E, "KELMORAD 2012 Intranet has been installed successfully."},
    {IDS_FINISHED_START, "KELMORAD 2012 jetzt starten"},
    {IDS_FINISHED_START + E, "start KELMORAD 2012 now"},
    {IDS_USERDATA_TEXT,
     "Bitte geben Sie den Ansprechpartner f\xFCr KELMORAD 2012 an. Er wird den Benutzern bei jedem Fehler angezeigt."},
    {IDS_USERDATA_TEXT + E,
     "Please enter the contact person for KELMORAD 2012. The users are shown this contact on every error."},
    {IDS_USERDATA_NAME, "Name"},
    {IDS_USERDATA_EMAIL, "Email"},
    {IDS_USERDATA_EMAIL + E, "E-mail"},
    {IDS_USERDATA_PHONE, "Telefon"},
    {IDS_USERDATA_PHONE + E, "Phone"},
    {IDS_UPDATE_TEXT,
     "F\xFCr das Update wird nun eine bestehende Version von KELMORAD 2009 auf Ihrem Rechner gesucht."},
    {IDS_UPDATE_TEXT + E, "Looking for an existing version of KELMORAD 2009 for update."},
};

// The paragraphs of the built-in agreement.
const char* const kAgreementParagraphs[] = {
    "Nutzungsbestimmungen f\xFCr KELMORAD 2012",
    "\xA7 1 Gegenstand. Gegenstand dieser Bestimmungen ist die Nutzung der Software KELMORAD 2012 und der mit ihr "
    "gelieferten W\xF6rterbuchdaten.",
    "\xA7 2 Nutzungsrecht. Die Firma Kelmorad r\xE4umt Ihnen das einfache, nicht \xFC"
    "bertragbare Recht ein, die Software auf der Zahl von Rechnern zu nutzen, f\xFCr die Sie Lizenzen erworben haben.",
    "\xA7 3 Einschr\xE4nkungen. Die Software und die W\xF6rterbuchdaten d\xFCrfen weder ver\xE4ndert noch zur\xFC"
    "ckentwickelt, vermietet oder an Dritte weitergegeben werden. Sicherungskopien sind erlaubt.",
    "\xA7 4 Haftung. Die Firma Kelmorad haftet nur f\xFCr Vorsatz und grobe Fahrl\xE4ssigkeit.",
    "\xA7 5 Schlussbestimmungen. Es gilt das Recht der Bundesrepublik Deutschland.",
};

}  // namespace

// The result is built from kAgreementParagraphs alone, so it works before the string table is
// registered and does not depend on the chosen language. This wording is separate from the
// IDS_AGREEMENT entries: it has section signs, a paragraph on the subject of the terms and a
// permission for backup copies, which the table's German and English texts do not have. A change
// to the terms therefore has to be carried through three places: the paragraph list and both table
// entries. The characters use the same single-byte encoding as the table, with \xA7 as the section
// sign.
std::string BuiltInAgreementText() {
  // Starts out empty, and the loop uses that emptiness as its sign that no paragraph has been
  // added yet, so nothing may be put into the string before the loop without changing the
  // separator test.
  std::string text;
  // The array's order is the order in the agreement, heading first and then sections 1 to 5. The
  // loop takes its bounds from the array, so a paragraph added there appears in the text without a
  // count to adjust; the section numbers are part of the literals and have to be renumbered by
  // hand.
  for (const char* paragraph : kAgreementParagraphs) {
    // The separator goes in front of each paragraph but the first, so the text neither begins nor
    // ends with blank lines: the six paragraphs get five separators. Two line breaks end the
    // paragraph and leave one empty line after it. The test looks at the text collected so far and
    // not at a position, which works because the first paragraph is not empty; with an empty
    // string in its place the second paragraph would also go without a separator.
    if (!text.empty()) text += "\n\n";
    // The append copies the characters up to the literal's closing zero, so the result owns its
    // text and does not point into the array. A paragraph must not contain a zero byte, since the
    // rest of it would be dropped.
    text += paragraph;
  }
  // The caller gets a string of its own and may change or keep it without affecting later calls,
  // which build the text anew from the constant paragraphs.
  return text;
}

// The array is passed as a whole, without a count and without a closing marker entry, so a new
// text needs only its rows in kStrings and its id in the header. The table has static storage and
// lives until the process ends, so its entries outlast this call. The built-in agreement is not
// among what is registered here; only the shorter IDS_AGREEMENT texts are, and the long one is
// reached through BuiltInAgreementText.
void RegisterWizardStrings() { platform::RegisterStringTable(kStrings); }
