/*
 * Checks hex text in both directions, single bytes, and colors written as hex. Two decoders are
 * compared: the lenient one puts up with a leftover digit, while the exact one refuses whatever is
 * not made of full digit pairs. Round trips over the 256 byte values tie encoder and decoders
 * together.
 */
#include "foundation/HexCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexCodec, EncodeAndDecode) {
  EXPECT_EQ(HexEncode("abc"), "616263");
  // This byte is negative where char is signed, and it must still give two digits without an
  // extended sign.
  EXPECT_EQ(HexEncode("\xFC"), "FC");
  EXPECT_EQ(HexEncode(""), "");
  // The length is passed because the text starts with a NUL, which would otherwise end it.
  EXPECT_EQ(HexEncode(std::string("\0\x7F\x80\xFF", 4)), "007F80FF");
  EXPECT_EQ(CHexCodec().EncodeText("abc"), "616263");

  EXPECT_EQ(HexDecode("FC"), "\xFC");
  EXPECT_EQ(HexDecode("41B"), "A");  // a final odd digit is ignored
  EXPECT_EQ(HexDecode(""), "");
  EXPECT_EQ(HexDecode("0041"), std::string("\0A", 2));
  EXPECT_EQ(HexDecode("fC"), "\xFC");  // the high digit may be lower case

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(HexDecode(HexEncode(all)), all);
}

TEST(HexCodec, ExactDecodingRefusesWhatIsNoHexText) {
  struct Case {
    const char* text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {"", true, ""},
      {"4142", true, "AB"},
      {"fcFC", true, "\xFC\xFC"},  // either case, in either place
      {"00", true, std::string(1, '\0')},
      {"ZZ", false, ""},  // the lenient decoder makes "S" of it
      {"41B", false, ""},
      {"4G", false, ""},
      {" 41", false, ""},
      {"41 ", false, ""},
      {"-1", false, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that a refused text also empties the output.
    std::string out = "left over";
    EXPECT_EQ(HexDecodeExact(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(HexDecodeExact(HexEncode(all), back));
  EXPECT_EQ(back, all);
}

TEST(HexCodec, BytesAndDigits) {
  const CHexCodec hex;
  EXPECT_EQ(hex.ByteToHex(0), "00");
  EXPECT_EQ(hex.ByteToHex(0xAB), "AB");
  const unsigned char bytes[] = {0x01, 0xFE, 0x30};
  // The separator follows each byte, the last one included.
  EXPECT_EQ(hex.EncodeBytes(bytes, 3, " "), "01 FE 30 ");
  EXPECT_EQ(hex.EncodeBytes(bytes, 3, ""), "01FE30");
  EXPECT_EQ(hex.EncodeBytes(bytes, 0, ","), "");

  struct Case {
    const char* text;
    int value;
  };
  // At most two digits count, so "a0b" is A0, or 160. Reading stops at the first character that is
  // no digit: "1G" gives 1 and "G1" gives 0.
  const Case cases[] = {
      {"FF", 255}, {"ff", 255}, {"7", 7}, {"", 0}, {"a0b", 160}, {"G1", 0}, {"1G", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(hex.HexToByte(c.text), c.value) << c.text;
}

TEST(HexCodec, Colors) {
  const CHexCodec hex;
  struct Case {
    const char* text;
    std::uint32_t color;
  };
  // Red is in the lowest byte and blue in the highest, the reverse of the written order. Three
  // characters are the short form with each digit doubled, so "#F8" has red 00, green FF and blue
  // 88.
  const Case cases[] = {
      {"#FF8000", 0x0080FF},  // red 255, green 128, blue 0
      {"FF8000", 0x0080FF},
      {"#ff8000", 0x0080FF},
      {"#F80", 0x0088FF},     // red FF, green 88, blue 00
      {"F80", 0x0088FF},
      {"#123", 0x332211},
      {"F8", 0},
      {"#F8", 0x88FF00},    // read as RGB: "#" is no digit and gives 0
      {"", 0},
      {"#0000FF", 0xFF0000},
  };
  for (const Case& c : cases) EXPECT_EQ(hex.ParseColor(c.text), c.color) << c.text;

  EXPECT_EQ(hex.FormatColor(255 + 128 * 256), "#FF8000");
  EXPECT_EQ(hex.FormatColor(0x0A0B0C), "#0C0B0A");
  EXPECT_EQ(hex.ParseColor(hex.FormatColor(0x123456)), 0x123456u);
}

}  // namespace
