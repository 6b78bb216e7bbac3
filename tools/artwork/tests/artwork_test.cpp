/*
 * Checks the description parser and the painter from text to pixels. The parser tests feed short
 * descriptions and compare the resulting items, or the exact error messages. The painter test
 * parses its items from text as well, renders them and looks at sizes and single pixels, so a
 * parser failure shows up there too. Both lean on the Parse helper where the text is expected to
 * be good.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "tools/artwork/ArtworkDescription.h"
#include "tools/artwork/ArtworkPainter.h"

namespace {

using artwork::Item;
using artwork::Kind;

// Without an error list the text must parse. With one, success must go together with an empty
// list, so callers have to pass in a list that is empty.
std::vector<Item> Parse(std::string_view text, std::vector<std::string>* errors = nullptr) {
  std::vector<Item> items;
  std::vector<std::string> own;
  const bool ok = artwork::ParseDescription(text, items, errors != nullptr ? *errors : own);
  EXPECT_EQ(ok, errors == nullptr || errors->empty());
  return items;
}

// The text has eight lines but gives five items: the comment, the empty line and the defaults line
// produce none.
TEST(ArtworkDescriptionTest, ReadsItemsWithDefaultsAndQuotes) {
  const std::vector<Item> items = Parse(
      "# comment with \"an odd quote\n"
      "\n"
      "banner BGERROR_DE 400x80 \"Fehler\" subtitle=\"KELMORAD 2012\" colour=#8C2F2F emblem=!\n"
      "defaults colour=#102030 text=#FFFFFF\n"
      "button CLOSE_DE_ 100x26 \"Schlie\xC3\x9F" "en\"\n"
      "button QUOTE_ 50x20 \"say \\\"hi\\\" \\\\\" colour=#000001\n"
      "icon 128 32x32 \"K\"\n"
      "picture LOGO 10x10\n");
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].kind, Kind::kBanner);
  EXPECT_EQ(items[0].name, "BGERROR_DE");
  EXPECT_EQ(items[0].width, 400);
  EXPECT_EQ(items[0].height, 80);
  EXPECT_EQ(items[0].caption, "Fehler");
  EXPECT_EQ(items[0].subtitle, "KELMORAD 2012");
  EXPECT_EQ(items[0].colour, 0x8C2F2Fu);
  EXPECT_EQ(items[0].emblem, '!');
  // The banner stands above the defaults line, and defaults reach only the items after them, so
  // its text colour stays unset.
  EXPECT_FALSE(items[0].textColour.has_value());
  // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part of
  // the escape \x9F.
  EXPECT_EQ(items[1].caption, "Schlie\xC3\x9F" "en");
  EXPECT_EQ(items[1].colour, 0x102030u);  // from the defaults
  EXPECT_EQ(items[1].textColour, 0xFFFFFFu);
  EXPECT_EQ(items[1].line, 5);
  EXPECT_EQ(items[2].caption, "say \"hi\" \\");
  // The item's own colour wins over the 0x102030 of the defaults.
  EXPECT_EQ(items[2].colour, 0x000001u);
  EXPECT_EQ(items[3].name, "128");
  EXPECT_EQ(items[4].caption, "");
  // A button stands for four pictures, named by adding U, D, F and X straight to its name, so the
  // underscore has to be part of the name.
  EXPECT_EQ(artwork::PictureNames(items[1]),
            (std::vector<std::string>{"CLOSE_DE_U", "CLOSE_DE_D", "CLOSE_DE_F", "CLOSE_DE_X"}));
  EXPECT_EQ(artwork::PictureNames(items[0]), std::vector<std::string>{"BGERROR_DE"});
}

// Each text holds exactly one mistake, and the whole message is compared, so rewording a message
// in the parser means changing this table.
TEST(ArtworkDescriptionTest, BadLinesAreErrorsWithTheirLineNumbers) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"banner lower 10x10", "line 1: bad name 'lower' (capital letters, digits and _)"},
      {"banner A 10x", "line 1: bad size '10x' (WIDTHxHEIGHT, 1 to 2000 pixels)"},
      {"banner A 0x10", "line 1: bad size '0x10' (WIDTHxHEIGHT, 1 to 2000 pixels)"},
      {"banner A 2001x10", "line 1: bad size '2001x10' (WIDTHxHEIGHT, 1 to 2000 pixels)"},
      {"banner A", "line 1: expected: banner NAME WIDTHxHEIGHT [\"caption\"] [key=value ...]"},
      {"sprite A 10x10", "line 1: unknown kind 'sprite' (banner, button, icon, picture, defaults)"},
      {"banner A 10x10 \"open", "line 1: unclosed quote"},
      {"banner A 10x10 colour=red", "line 1: bad colour 'red' (write #RRGGBB)"},
      {"banner A 10x10 emblem=x", "line 1: bad emblem 'x' (!, ?, i or none)"},
      {"picture A 10x10 edge=round", "line 1: bad edge 'round' (line or none)"},
      {"banner A 10x10 size=3", "line 1: unknown key 'size'"},
      {"banner A 10x10 \"a\" \"b\"", "line 1: expected key=value, found '\x01" "b'"},
      {"banner A 10x10\n\nbanner A 20x20", "line 3: 'A' is described twice"},
      {"button OK_ 10x10\npicture OK_U 10x10", "line 2: picture 'OK_U' is also given by line 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    std::vector<Item> items;
    EXPECT_FALSE(artwork::ParseDescription(c.text, items, errors)) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0], c.error) << c.text;
  }
  // Every bad line is reported, not only the first.
  std::vector<std::string> errors;
  std::vector<Item> items;
  // The names a and c are in small letters and B is good, so two errors are due: parsing goes on
  // after a bad line.
  EXPECT_FALSE(artwork::ParseDescription("banner a 1x1\nbanner B 1x1\nbanner c 1x1\n", items, errors));
  EXPECT_EQ(errors.size(), 2u);
}

TEST(ArtworkPainterTest, PicturesHaveTheirSizeAndColours) {
  std::vector<std::string> errors;
  const std::vector<Item> items = Parse(
      "banner BAND 400x80 \"Fehler\" colour=#8C2F2F emblem=!\n"
      "button OK_ 90x26 \"OK\" colour=#2F4A6D\n"
      "icon 128 32x32 \"K\" colour=#2F4A6D\n"
      "picture FLAG 13x9 colour=#FFCC00\n"
      "picture FILL 8x8 colour=#FFCC00 edge=none\n");
  ASSERT_EQ(items.size(), 5u);
  const auto banner = artwork::Render(items[0]);
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].second.size(), QSize(400, 80));
  // The dark lower edge of the band.
  EXPECT_EQ(QColor(banner[0].second.pixel(1, 79)), QColor(QColor(0x8C, 0x2F, 0x2F).darker(150).rgb()));

  const auto button = artwork::Render(items[1]);
  ASSERT_EQ(button.size(), 4u);
  EXPECT_EQ(button[0].first, "OK_U");
  EXPECT_EQ(button[3].first, "OK_X");
  for (const auto& [name, image] : button) EXPECT_EQ(image.size(), QSize(90, 26)) << name;
  // Up, down, focused and disabled all look different.
  EXPECT_NE(button[0].second, button[1].second);
  // The comparisons all take the up picture, button[0], as their reference.
  EXPECT_NE(button[0].second, button[2].second);
  EXPECT_NE(button[0].second, button[3].second);
  // The face is light, the corners transparent.
  EXPECT_GT(QColor(button[0].second.pixel(45, 6)).lightness(), 200);
  // The alpha is read from the raw pixel, since a QColor made from a QRgb ignores it and counts as
  // opaque.
  EXPECT_EQ(qAlpha(button[0].second.pixel(0, 0)), 0);

  const auto icon = artwork::Render(items[2]);
  EXPECT_EQ(icon[0].second.size(), QSize(32, 32));
  const auto flag = artwork::Render(items[3]);
  // Pixel (6, 4) is the exact centre of 13x9, away from the edge line that colours the corner
  // checked next.
  EXPECT_EQ(QColor(flag[0].second.pixel(6, 4)), QColor(0xFF, 0xCC, 0x00));
  EXPECT_NE(QColor(flag[0].second.pixel(0, 0)), QColor(0xFF, 0xCC, 0x00));
  // Without its edge a picture is one colour to the corner.
  const auto fill = artwork::Render(items[4]);
  EXPECT_EQ(QColor(fill[0].second.pixel(0, 0)), QColor(0xFF, 0xCC, 0x00));
}

}  // namespace
