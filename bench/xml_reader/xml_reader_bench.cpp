// How fast a reply document is parsed and read as the client reads it, and
// that parsing stays linear in the document's size.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

namespace {

// Builds a reply document of a chosen number of results, then times parsing it with and without
// reading its values; a separate benchmark times hex coding. Each result adds nearly the same
// number of bytes, so the result count can stand for document size in the complexity fit.
std::string Reply(int results) {
  std::string text = "<xml><search><language>DE</language></search>";
  for (int i = 0; i < results; ++i) {
    text += "<result><id>" + std::to_string(1000 + i) +
            "</id><searchword>Haus</searchword><relation>n</relation><translation>" +
            XmlEscape("house; home & \"hearth\"") + "</translation></result>";
  }
  return text + "</xml>";
}

void BM_ParseAndReadReply(benchmark::State& state) {
  const std::string reply = Reply(static_cast<int>(state.range(0)));
  CXmlDoc doc;
  for (auto _ : state) {
    doc.SetDoc(reply);
    doc.FindElem("xml");
    std::size_t bytes = 0;
    // The search moves on from one result to the next. IntoElem makes the result's own children
    // reachable for GetChildValue, and OutOfElem must follow so that the next search looks among
    // the results again.
    while (doc.FindChildElem("result")) {
      doc.IntoElem();
      bytes += GetChildValue(doc, "id", "", false).size();
      bytes += GetChildValue(doc, "translation", "", false).size();
      doc.OutOfElem();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseAndReadReply)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// Uses the same 1000-result document as one step of BM_ParseAndReadReply, so the difference
// between the two is the cost of reading.
void BM_ParseOnly(benchmark::State& state) {
  const std::string reply = Reply(1000);
  CXmlDoc doc;
  for (auto _ : state) benchmark::DoNotOptimize(doc.SetDoc(reply));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_ParseOnly);

// Counts the plain text's bytes once per round, though both encoding and decoding are timed.
void BM_HexRoundTrip(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), '\xFC');
  for (auto _ : state) benchmark::DoNotOptimize(HexDecode(HexEncode(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HexRoundTrip)->Arg(64)->Arg(4096);

}  // namespace
