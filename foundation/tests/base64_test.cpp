#include <string>

#include <gtest/gtest.h>

#include "foundation/Base64Coder.h"

namespace {

std::string Encoded(std::string_view bytes) {
  CBase64Coder coder;
  coder.Encode(bytes);
  return coder.GetTextString();
}

std::string Decoded(std::string_view text) {
  CBase64Coder coder;
  coder.Decode(text);
  return coder.GetDataString();
}

TEST(Base64Coder, EncodesTheStandardVectors) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encoded(c.in), c.out) << c.in;
  EXPECT_EQ(Encoded(std::string("\xFF\xFE\0\x01", 4)), "//4AAQ==");
}

TEST(Base64Coder, DecodesLeniently) {
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      // Padding still yields whole groups of three bytes.
      {"YQ==", std::string("a\0\0", 3)},
      {"YWI=", std::string("ab\0", 3)},
      {"YWJj", "abc"},
      // White space (codes 7 to 13 and blank) is dropped anywhere.
      {"YW\r\nJj", "abc"},
      {" Y\tW J\x0B" "j\x07", "abc"},
      // A character with bit 7 set decodes like the same character without it.
      {"\xC1\xC1\xC1\xC1", Decoded("AAAA")},
      {"YW\xCAj", "abc"},  // 0xCA is "J" with bit 7 set
      {"YQ\xBD\xBD", std::string("a\0\0", 3)},  // 0xBD is "=" with bit 7 set
      // A final incomplete group adds as many bytes as it has characters.
      {"YWJjZA", std::string("abcd\0", 5)},
      {"YWJjZ", std::string("abcd", 4)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.in), c.out) << c.in;
}

TEST(Base64Coder, InvalidCharactersTakePartInsteadOfFailing) {
  // "*" is outside the alphabet (table value 254); the bytes are still produced.
  CBase64Coder coder;
  coder.Decode("Y*==");
  EXPECT_EQ(coder.GetDataLength(), 3u);
  const unsigned char values[4] = {24, 254, 0, 0};  // "Y", "*", "=" as 0
  unsigned char expected[3];
  CBase64Coder::JoinSextets(values, expected);
  EXPECT_EQ(coder.GetData()[0], expected[0]);
  EXPECT_EQ(coder.GetData()[1], expected[1]);
}

TEST(Base64Coder, RoundTripsEveryLengthAndByteValue) {
  std::string bytes;
  for (int i = 0; i < 700; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u, 257u, 699u, 700u}) {
    const std::string part = bytes.substr(0, n);
    const std::string text = Encoded(part);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(Decoded(text).substr(0, n), part) << n;
  }
}

// The in-place writer gives the coder's text, after what stood there.
TEST(Base64Coder, AppendedTextEqualsTheCodersText) {
  std::string bytes;
  for (int i = 0; i < 4200; ++i) bytes.push_back(static_cast<char>((i * 151 + 7) & 0xFF));
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 255u, 256u, 257u, 4095u, 4096u, 4200u}) {
    const std::string part = bytes.substr(0, n);
    std::string out = "head";
    AppendBase64(out, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    EXPECT_EQ(out, "head" + Encoded(part)) << n;
  }
}

TEST(Base64Coder, BuffersGrowInBlocksAndStayNulTerminated) {
  CBase64Coder coder;
  EXPECT_EQ(coder.GetText(), nullptr);
  EXPECT_EQ(coder.GetDataLength(), 0u);
  // A long text is followed by a NUL, and a shorter later result leaves no
  // remains of the earlier one.
  const std::string big(6144, 'x');
  coder.Encode(big);
  EXPECT_EQ(coder.GetTextLength(), 8192u);
  EXPECT_EQ(coder.GetText()[8192], '\0');
  coder.Encode("ab");
  EXPECT_STREQ(coder.GetText(), "YWI=");
  coder.Decode("YWJj");
  EXPECT_EQ(coder.GetTextString(), "YWJj");
  EXPECT_EQ(coder.GetText()[4], '\0');
}

TEST(Base64Coder, NullTextsChangeNothing) {
  CBase64Coder coder;
  coder.EncodeString("abc");
  coder.EncodeString(nullptr);
  coder.DecodeString(nullptr);
  EXPECT_STREQ(coder.GetText(), "YWJj");
  coder.DecodeString("YWJj");
  EXPECT_EQ(coder.GetDataString(), "abc");
}

TEST(Base64Coder, GroupHelpers) {
  char out[4];
  const unsigned char one[3] = {'a', 0, 0};
  CBase64Coder::EncodeGroup(one, 1, out);
  EXPECT_EQ(std::string(out, 4), "YQ==");
  CBase64Coder::EncodeGroup(one, 2, out);
  EXPECT_EQ(std::string(out, 4), "YQA=");
  unsigned char bytes[3];
  const unsigned char padding[4] = {255, 255, 255, 255};
  EXPECT_EQ(CBase64Coder::DecodeGroup(padding, bytes), 0);
  EXPECT_TRUE(CBase64Coder::IsWhitespace('\a'));
  EXPECT_TRUE(CBase64Coder::IsWhitespace('\r'));
  EXPECT_TRUE(CBase64Coder::IsWhitespace(' '));
  EXPECT_FALSE(CBase64Coder::IsWhitespace('\x0E'));
  EXPECT_FALSE(CBase64Coder::IsWhitespace('\x06'));
}

}  // namespace
