// kelmorad-autocall: calls members of automation objects from scripts, as a
// macro or a web page does through late binding.
//
//   kelmorad-autocall [--timeout MS] <ProgID> <Member> [args...]
//       creates one object, makes one call and prints its result;
//   kelmorad-autocall [--timeout MS] <ProgID> -
//       creates one object and makes one call per line of standard input,
//       so the object keeps its state across the calls.
//
// A call is "Member arg ..." (a method, or reading a property) or
// "Member = value" (setting a property). Arguments are texts; the object
// converts them to the types its members take ("25" for a number). On a
// line, arguments are separated by blanks and may be double-quoted; inside
// quotes \" \\ \n \r \t stand for a quote, a backslash, a line feed, a
// carriage return and a tab. Empty lines and lines starting with "#" are
// skipped.
// Texts are UTF-8 here and Windows-1252 for the object.
//
// Answers on standard input mode, one per call: "OK <bytes>\n<result>\n", or
// "ERR 0x<HRESULT> <name>\n". Exit codes: 0 done, 1 a call failed (single
// call), 2 the object could not be made or the command line is wrong.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/automation/OleDispatchDriver.h"
#include "platform/text/Cp1252.h"

namespace {

using platform::CVariant;
using platform::HRESULT;

struct Call {
  std::string member;
  bool put = false;
  std::vector<CVariant> args;
};

// Splits one input line into words; false for an unclosed quote.
bool SplitLine(const std::string& line, std::vector<std::string>& words) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          const char e = line[i];
          const char plain = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
          if (plain != e || e == '"' || e == '\\') {
            word.push_back(plain);
            ++i;
            continue;
          }
        }
        word.push_back(c);
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.push_back(line[i++]);
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool MakeCall(const std::vector<std::string>& words, Call& call) {
  if (words.empty()) return false;
  call.member = platform::Utf8To1252(words[0]);
  std::size_t first = 1;
  if (words.size() == 3 && words[1] == "=") {
    call.put = true;
    first = 2;
  }
  for (std::size_t i = first; i < words.size(); ++i) call.args.emplace_back(platform::Utf8To1252(words[i]));
  return true;
}

HRESULT Run(COleDispatchDriver& object, const Call& call, std::string& result) {
  const std::uint8_t flags = call.put ? platform::wire::DISPATCH_PROPERTYPUT
                                      : platform::wire::DISPATCH_METHOD | platform::wire::DISPATCH_PROPERTYGET;
  CVariant value;
  const HRESULT hr = object.InvokeByName(call.member, flags, platform::VT_BSTR, &value, call.args);
  if (platform::SUCCEEDED(hr)) result = platform::Cp1252ToUtf8(value.Text());
  return hr;
}

std::string ErrorLine(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return std::string(code) + " " + platform::HResultText(hr);
}

int Usage() {
  std::cerr << "usage: kelmorad-autocall [--timeout MS] <ProgID> <Member> [args...]\n"
               "       kelmorad-autocall [--timeout MS] <ProgID> -   (calls from standard input)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  long timeout = 30000;
  if (args.size() >= 2 && args[0] == "--timeout") {
    char* end = nullptr;
    timeout = std::strtol(args[1].c_str(), &end, 10);
    if (*end != '\0' || timeout <= 0) return Usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return Usage();

  COleDispatchDriver object;
  object.SetCallTimeout(std::chrono::milliseconds(timeout));
  HRESULT hr = platform::S_OK;
  if (!object.CreateDispatch(platform::Utf8To1252(args[0]), &hr)) {
    std::cerr << "kelmorad-autocall: cannot create " << args[0] << ": " << ErrorLine(hr) << "\n";
    return 2;
  }

  if (args[1] != "-") {
    Call call;
    MakeCall(std::vector<std::string>(args.begin() + 1, args.end()), call);
    std::string result;
    hr = Run(object, call, result);
    if (platform::FAILED(hr)) {
      std::cerr << "kelmorad-autocall: " << call.member << ": " << ErrorLine(hr) << "\n";
      return 1;
    }
    std::cout << result << "\n";
    return 0;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> words;
    if (!SplitLine(line, words)) {
      std::cout << ErrorLine(platform::E_INVALIDARG).insert(0, "ERR ") << "\n" << std::flush;
      continue;
    }
    if (words.empty() || words[0].starts_with("#")) continue;
    Call call;
    MakeCall(words, call);
    std::string result;
    hr = Run(object, call, result);
    if (platform::FAILED(hr)) {
      std::cout << "ERR " << ErrorLine(hr) << "\n" << std::flush;
    } else {
      std::cout << "OK " << result.size() << "\n" << result << "\n" << std::flush;
    }
  }
  return 0;
}
