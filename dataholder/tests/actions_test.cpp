// Change records of ChangeUserWordsWeb turned into one changeuserwords
// command (CDataHolder::ActionsToXml).
#include <gtest/gtest.h>

#include <string>

#include "dataholder/DataHolder.h"

namespace {

// Both constants go into the argument as well as into the expected command, so every case with a
// prefix also checks that user and selection pass through unchanged.
constexpr const char* kUser = "<user><accountid>anna</accountid><userid>7</userid></user>";
constexpr const char* kSelection =
    "<sourcelanguage>GER</sourcelanguage><targetlanguage>ENG</targetlanguage><dictionary>Std</dictionary>";

// Builds the expected insert item by plain joining. The four texts must be given already hex-coded
// ("6E" for "n"), and the status stands as it is. Because the test compares whole strings, the
// order of the elements here is part of what is checked.
std::string Insert(const char* status, const char* word, const char* cat, const char* word2, const char* cat2) {
  return std::string("<userword type=\"insert\"><status>") + status + "</status><word>" + word + "</word><cat>" +
         cat + "</cat><word2>" + word2 + "</word2><cat2>" + cat2 + "</cat2></userword>";
}

TEST(ActionsToXmlTest, RecordsBecomeItemsOfTheCommandInThePrefix) {
  struct Case {
    const char* name;
    std::string records;
    std::string command;
  };
  // The prefix is this head with command and xml closed. In the expected result the items stand
  // between the head and those closing tags, so the converter has to put them inside the existing
  // command element.
  const std::string head = std::string("<xml>") + kUser + "<command type=\"changeuserwords\">" + kSelection;
  const std::string prefix = head + "</command></xml>";
  // A record reads code|id|status|word|cat|word2|cat2| with code 1 for insert, 2 for update and 3
  // for delete. In the first case "1|0|1|Haus|n|house|n|" gives an insert of status 1 without the
  // id 0, and "Haus" becomes 48 61 75 73. In the case with code 4, reading stops there, so the
  // well-formed insert of i, j, k and l after it is dropped too.
  const Case cases[] = {
      {"insert: the id field is ignored, texts hex-coded",
       prefix + "1|0|1|Haus|n|house|n|",
       head + Insert("1", "48617573", "6E", "686F757365", "6E") + "</command></xml>"},
      {"update and delete; a delete with five empty fields",
       prefix + "2|2401011200000001|3|Baum|m|tree|n|3|2401011200000002|||||",
       head +
           "<userword type=\"update\"><id>2401011200000001</id><status>3</status><word>4261756D</word><cat>6D</cat>"
           "<word2>74726565</word2><cat2>6E</cat2></userword>"
           "<userword type=\"delete\"><id>2401011200000002</id></userword></command></xml>"},
      {"an update with fewer than six fields gets empty texts",
       prefix + "2|2401011200000003|1|Dach",
       head +
           "<userword type=\"update\"><id>2401011200000003</id><status>1</status><word>44616368</word><cat></cat>"
           "<word2></word2><cat2></cat2></userword></command></xml>"},
      {"another code ends the records",
       prefix + "1||1|a|b|c|d|4|x|1|e|f|g|h|1||1|i|j|k|l|",
       head + Insert("1", "61", "62", "63", "64") + "</command></xml>"},
      {"records without a prefix select nothing",
       "1||0|Haus|n|house|n|",
       "<xml><command type=\"changeuserwords\">" + Insert("0", "48617573", "6E", "686F757365", "6E") +
           "</command></xml>"},
      {"a prefix with the user only",
       std::string("<xml>") + kUser + "</xml>3|2401011200000004|||||",
       std::string("<xml>") + kUser +
           "<command type=\"changeuserwords\"><userword type=\"delete\"><id>2401011200000004</id></userword>"
           "</command></xml>"},
      {"id and status cannot add markup",
       prefix + "2|<id>&1|1\"><x>|w|c|v|d|",
       head +
           "<userword type=\"update\"><id>&lt;id&gt;&amp;1</id><status>1&quot;&gt;&lt;x&gt;</status><word>77</word>"
           "<cat>63</cat><word2>76</word2><cat2>64</cat2></userword></command></xml>"},
      {"a category with a non-ASCII letter is hex-coded byte by byte",
       prefix + "1||1|Stra\xDF" "e|f\xE4m|street|n|",
       head + Insert("1", "53747261DF65", "66E46D", "737472656574", "6E") + "</command></xml>"},
      {"no records", prefix, head + "</command></xml>"},
  };
  // One holder converts all the cases without Init, so the result depends on the records alone and
  // needs no loaded dictionary.
  CDataHolder holder;
  for (const Case& c : cases) EXPECT_EQ(holder.ActionsToXml(c.records), c.command) << c.name;
}

}  // namespace
