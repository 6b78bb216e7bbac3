/*
 * Checks CBlowfish against published values and then its handling of bytes, padding, keys and
 * text. The block operations are compared first, on plain numbers; the byte tests reuse the same
 * table with each half reversed, so a failure in the latter alone points to byte order rather than
 * to the cipher. The later tests mostly compare the cipher with itself: in place against separate
 * buffers, there and back, rekeyed against freshly keyed. The last one joins it with CBase64Coder.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Base64Coder.h"
#include "foundation/Blowfish.h"

namespace {

// Takes two digits at a time; an odd last digit is left out. A pair that does not begin with a hex
// digit makes stoul throw, which fails the test.
std::vector<unsigned char> FromHex(std::string_view hex) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::uint64_t FromHex64(std::string_view hex) { return std::stoull(std::string(hex), nullptr, 16); }

// Eric Young's table of Blowfish ECB test vectors (key, plain text, cipher
// text), with the usual big-endian reading of the halves.
struct Vector { const char* key; const char* plain; const char* cipher; };
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// EXPECT_TRUE is needed here, since gtest's ASSERT macros return without a value and cannot stand
// in a function that returns one. A refused key is therefore reported, but the cipher is still
// handed back.
CBlowfish Keyed(const std::vector<unsigned char>& key) {
  CBlowfish cipher;
  EXPECT_TRUE(cipher.SetKey(key.data(), key.size()));
  return cipher;
}

// The block operations take the halves as numbers, so the published values
// apply to them directly.
TEST(Blowfish, BlockOperationsMatchThePublishedVectors) {
  for (const Vector& v : kVectors) {
    const CBlowfish cipher = Keyed(FromHex(v.key));
    const std::uint64_t plain = FromHex64(v.plain);
    const std::uint64_t expected = FromHex64(v.cipher);
    // The upper 32 bits are the left half, and the cast below keeps the lower ones:
    // 0123456789ABCDEF gives 01234567 and 89ABCDEF.
    std::uint32_t left = static_cast<std::uint32_t>(plain >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(plain);
    cipher.EncryptBlock(left, right);
    EXPECT_EQ((std::uint64_t{left} << 32) | right, expected) << v.key << " " << v.plain;
    // Deciphers what the encryption left in the two variables, so both directions are checked with
    // one key setup.
    cipher.DecryptBlock(left, right);
    EXPECT_EQ((std::uint64_t{left} << 32) | right, plain) << v.key << " " << v.plain;
  }
}

// On bytes every 32-bit half is little-endian: the published block with each
// half's bytes reversed enciphers to the published cipher text reversed the
// same way.
std::vector<unsigned char> ReverseHalves(std::vector<unsigned char> block) {
  // Expects a block of exactly eight bytes: 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB
  // 89. Applying it twice gives the block back, so it serves for plain and cipher text alike.
  std::reverse(block.begin(), block.begin() + 4);
  std::reverse(block.begin() + 4, block.end());
  return block;
}

TEST(Blowfish, ByteBlocksUseLittleEndianHalves) {
  for (const Vector& v : kVectors) {
    const CBlowfish cipher = Keyed(FromHex(v.key));
    const std::vector<unsigned char> plain = ReverseHalves(FromHex(v.plain));
    std::vector<unsigned char> out(8);
    ASSERT_EQ(cipher.Encrypt(plain.data(), out.data(), plain.size(), out.size()), 8);
    EXPECT_EQ(out, ReverseHalves(FromHex(v.cipher))) << v.key;
    // Source and destination are the same buffer, so this also checks deciphering in place.
    ASSERT_TRUE(cipher.Decrypt(out.data(), out.data(), out.size()));
    EXPECT_EQ(out, plain);
  }
  const CBlowfish zero = Keyed(std::vector<unsigned char>(8, 0));
  EXPECT_EQ(zero.Encrypt(std::string(8, '\0')), std::string("\x45\x97\xF9\x4E\x78\xDD\x98\x61", 8));
}

// Keys of any length are used cyclically: the published set of key lengths 1
// to 24 over one key, all enciphering FEDCBA9876543210.
TEST(Blowfish, KeysOfEveryLengthAreUsedCyclically) {
  const std::vector<unsigned char> full = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const char* expected[] = {
      "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
      "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
      "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
      "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
      "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
  };
  // Starts at 1 because an empty key is refused. The value for a length stands at length - 1, so
  // the table needs one entry for each byte of the full key.
  for (std::size_t length = 1; length <= full.size(); ++length) {
    const CBlowfish cipher = Keyed(std::vector<unsigned char>(full.begin(), full.begin() + length));
    std::uint32_t left = 0xFEDCBA98;
    std::uint32_t right = 0x76543210;
    cipher.EncryptBlock(left, right);
    EXPECT_EQ((std::uint64_t{left} << 32) | right, FromHex64(expected[length - 1])) << length;
  }
}

// Covers the SetKey overload that takes a C string. The published values belong to the characters
// alone; a key that took in the closing NUL would give other results.
TEST(Blowfish, TextKeysAsPublished) {
  struct Case { const char* key; std::uint64_t plain; std::uint64_t cipher; };
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxyz", 0x424C4F5746495348, 0x324ED0FEF413A203},  // "BLOWFISH"
      {"Who is John Galt?", 0xFEDCBA9876543210, 0xCC91732B8022F684},
  };
  for (const Case& c : cases) {
    CBlowfish cipher;
    ASSERT_TRUE(cipher.SetKey(c.key));
    std::uint32_t left = static_cast<std::uint32_t>(c.plain >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(c.plain);
    cipher.EncryptBlock(left, right);
    EXPECT_EQ((std::uint64_t{left} << 32) | right, c.cipher) << c.key;
  }
}

TEST(Blowfish, EncryptPadsTheLastBlockWithZeros) {
  CBlowfish cipher;
  ASSERT_TRUE(cipher.SetKey("test key"));
  const unsigned char five[5] = {'H', 'a', 'l', 'l', 'o'};
  unsigned char out[8];
  ASSERT_EQ(cipher.Encrypt(five, out, 5, sizeof out), 8);
  // The length 8 is given explicitly, because a string built from the bare literal would end at
  // its first NUL. Deciphering below returns the three zeros too: the raw operations do not take
  // padding off.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), cipher.Encrypt(std::string("Hallo\0\0\0", 8)));
  ASSERT_TRUE(cipher.Decrypt(out, out, 8));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), std::string("Hallo\0\0\0", 8));
  // Empty input is a success with 0 bytes, even into a destination of size 0, and differs from the
  // -1 of a refusal.
  EXPECT_EQ(cipher.Encrypt(five, out, 0, 0), 0);
  EXPECT_EQ(CBlowfish::GetPaddedLength(0), 0u);
  EXPECT_EQ(CBlowfish::GetPaddedLength(1), 8u);
  EXPECT_EQ(CBlowfish::GetPaddedLength(8), 8u);
  EXPECT_EQ(CBlowfish::GetPaddedLength(9), 16u);
}

TEST(Blowfish, EncipheringInPlaceEqualsIntoAnotherBuffer) {
  CBlowfish cipher;
  ASSERT_TRUE(cipher.SetKey("test key"));
  std::string buffer = "thirteen byte";
  const std::string separate = cipher.Encrypt(buffer);
  // Thirteen bytes need two blocks, so the buffer must hold 16 before it can be its own
  // destination. The separate result is taken earlier, because enciphering in place overwrites the
  // plain text.
  buffer.resize(16);
  ASSERT_EQ(cipher.Encrypt(reinterpret_cast<const unsigned char*>(buffer.data()),
                           reinterpret_cast<unsigned char*>(buffer.data()), 13, buffer.size()),
            16);
  EXPECT_EQ(buffer, separate);
}

TEST(Blowfish, RoundTripsWholeBlocksBothWays) {
  CBlowfish cipher;
  ASSERT_TRUE(cipher.SetKey("round trip"));
  std::string data;
  for (int i = 0; i < 200; ++i) data.push_back(static_cast<char>(i * 73 + 5));
  // Runs from no block at all to 25 blocks. Whole blocks get no padding, so the result can be
  // compared without cutting anything off.
  for (std::size_t n = 0; n <= data.size(); n += 8) {
    const std::string part = data.substr(0, n);
    std::string back;
    ASSERT_TRUE(cipher.Decrypt(cipher.Encrypt(part), back));
    EXPECT_EQ(back, part);
    // The reverse order works as well, because each eight-byte block is a valid cipher text under
    // Blowfish.
    std::string deciphered;
    ASSERT_TRUE(cipher.Decrypt(part, deciphered));
    EXPECT_EQ(cipher.Encrypt(deciphered), part);
  }
}

// The order of the steps matters: the object is first tried unkeyed, then refused a key, then
// keyed, so that each refusal has a single cause.
TEST(Blowfish, RefusesPartialBlocksEmptyKeysAndShortBuffers) {
  CBlowfish cipher;
  std::string out;
  // Not keyed yet.
  EXPECT_FALSE(cipher.Decrypt(std::string(8, 'x'), out));
  EXPECT_EQ(cipher.Encrypt("abc"), "");
  EXPECT_EQ(cipher.DecodeString("AAAAAAAAAAA="), "");
  // An empty key is refused and leaves the object unkeyed.
  EXPECT_FALSE(cipher.SetKey(""));
  EXPECT_FALSE(cipher.SetKey(nullptr, 4));
  EXPECT_FALSE(cipher.IsKeyed());
  ASSERT_TRUE(cipher.SetKey("k"));
  EXPECT_TRUE(cipher.IsKeyed());
  // A refused key also drops the one set before; the object does not go on working with the old
  // key. It is keyed again below, as otherwise the length checks would fail merely for want of a
  // key.
  EXPECT_FALSE(cipher.SetKey(""));
  EXPECT_FALSE(cipher.IsKeyed());
  ASSERT_TRUE(cipher.SetKey("k"));
  // Lengths that are not whole blocks are refused, and nothing is written.
  for (std::size_t n : {1u, 7u, 9u, 15u, 17u}) {
    // Set anew in each round, so that a write at any of the lengths shows up.
    out = "untouched";
    EXPECT_FALSE(cipher.Decrypt(std::string(n, 'x'), out)) << n;
    EXPECT_EQ(out, "untouched");
    unsigned char buffer[24] = {};
    EXPECT_FALSE(cipher.Decrypt(buffer, buffer, n)) << n;
  }
  // A destination shorter than the padded length is refused.
  unsigned char small[8] = {};
  const unsigned char nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Nine bytes need 16 and the destination has 8. The call must refuse before it writes the first
  // block, although that one would fit.
  EXPECT_EQ(cipher.Encrypt(nine, small, 9, sizeof small), -1);
  EXPECT_EQ(small[0], 0);
}

// Blowfish's key setup alters its own tables, so SetKey has to start from the initial ones. If it
// went on from those left by "second", the two cipher texts would differ.
TEST(Blowfish, RekeyingReplacesTheKeyCompletely) {
  CBlowfish first;
  ASSERT_TRUE(first.SetKey("first"));
  CBlowfish both;
  ASSERT_TRUE(both.SetKey("second"));
  ASSERT_TRUE(both.SetKey("first"));
  EXPECT_EQ(both.Encrypt("same text"), first.Encrypt("same text"));
}

TEST(Blowfish, StringWrappersAreEachOthersInverse) {
  CBlowfish cipher;
  ASSERT_TRUE(cipher.SetKey("wrapper key"));
  // The lengths 0, 1, 7 and 8 lie around the block border. Unlike the raw operations, the wrappers
  // must give back the text without its padding, or "a" would return with seven zeros behind it.
  for (const std::string text : {"", "a", "seven..", "eight...", "a longer text of several blocks \xE4\xF6\xFC"}) {
    const std::string encoded = cipher.EncodeString(text);
    EXPECT_EQ(encoded.size() % 4, 0u);
    EXPECT_EQ(cipher.DecodeString(encoded), text);
  }
  // A long text is not cut at any fixed buffer size.
  const std::string longText(10000, 'w');
  EXPECT_EQ(cipher.DecodeString(cipher.EncodeString(longText)), longText);
}

// The order the dictionary texts use: encipher, then base64; read back by
// base64 decoding and deciphering the whole blocks.
TEST(Blowfish, EntryTextRoundTripThroughBase64) {
  CBlowfish cipher;
  ASSERT_TRUE(cipher.SetKey("entry key"));
  // The explicit 5 keeps the closing NUL as part of the text that is enciphered.
  const std::string text("Haus\0", 5);
  CBase64Coder coder;
  coder.Encode(cipher.Encrypt(text));
  const std::string stored = coder.GetTextString();
  coder.Decode(stored);
  const std::string bytes = coder.GetDataString();
  ASSERT_GE(bytes.size(), 8u);
  std::string plain;
  // The cut to whole blocks is necessary: five bytes encipher to 8, whose base64 text has 12
  // characters, and the coder decodes these to 9 bytes, padding included. 9 / 8 * 8 gives 8 again;
  // Decrypt would refuse 9.
  ASSERT_TRUE(cipher.Decrypt(std::string_view(bytes).substr(0, bytes.size() / 8 * 8), plain));
  // c_str() ends the comparison at the first NUL, so the stored NUL and the zeros of the padding
  // do not count.
  EXPECT_EQ(plain.c_str(), std::string("Haus"));
}

}  // namespace
