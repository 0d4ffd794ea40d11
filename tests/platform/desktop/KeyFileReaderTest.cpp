// What GLib makes of the shapes of desktop entries people write: the installer's merge relies on
// these readings, so a GLib that read them otherwise shows up here first.
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <optional>

#include "platform/desktop/KeyFileReader.h"

namespace zq::platform::testing {
namespace {

// One row: a label for the trace, the bytes to load, and the Exec and Hidden values expected in
// [Desktop Entry], where nullopt means the key is absent.
struct Reading {
  const char* shape;
  QByteArray bytes;
  std::optional<QByteArray> exec;    // the raw Exec of [Desktop Entry] GLib reads
  std::optional<QByteArray> hidden;  // and its Hidden
};

TEST(KeyFileReader, ReadsEntriesAsGLibDoes) {
  // Traced: "Exec=/a/z\r\r\n" drops only the CR next to the LF, leaving "/a/z\r"; "\vExec" is a
  // different key, so Exec is missing; the repeated group's Exec=/second replaces /first while
  // Hidden=false from the first occurrence stays.
  const QList<Reading> cases{
      {"CRLF: one CR before the LF is dropped", "[Desktop Entry]\r\nExec=/a/z\r\nHidden=true\r\n", "/a/z", "true"},
      {"a second CR stays in the value", "[Desktop Entry]\nExec=/a/z\r\r\n", QByteArray("/a/z\r"), std::nullopt},
      {"a last line without LF keeps its CR", "[Desktop Entry]\r\nExec=/a/z\r\nHidden=true\r", "/a/z",
       QByteArray("true\r")},
      {"white space before lines and around =, kept after the value",
       "  [Desktop Entry]\t \n\t Exec \t= \t/a/z  \n\fHidden=true\n", "/a/z  ", "true"},
      {"a vertical tab is part of the key", "[Desktop Entry]\n\vExec=/a/z\n", std::nullopt, std::nullopt},
      {"groups of one name are one group, the later value wins",
       "[Desktop Entry]\nExec=/first\nHidden=false\n[Other]\nExec=/other\n[Desktop Entry]\nExec=/second\n", "/second",
       "false"},
      {"bytes that are not UTF-8 load", "[Desktop Entry]\nName[fr]=Caf\xE9\nExec=/a/z\n", "/a/z", std::nullopt},
  };
  for (const Reading& row : cases) {
    SCOPED_TRACE(row.shape);
    const KeyFileReader reader(row.bytes);
    // The error text is printed so that a failed load shows the reason the reader gives.
    ASSERT_TRUE(reader.loaded()) << reader.error().toStdString();
    EXPECT_TRUE(reader.hasGroup("Desktop Entry"));
    EXPECT_EQ(reader.rawValue("Desktop Entry", "Exec"), row.exec);
    EXPECT_EQ(reader.rawValue("Desktop Entry", "Hidden"), row.hidden);
  }
}

TEST(KeyFileReader, ReadsABooleanAsTheDesktopReadsHidden) {
  // A lone CR does not end a line, so "Hidden=true\rIcon=x\r" holds the single value
  // "true\rIcon=x\r", which is no boolean, whereas a trailing CR alone is ignored.
  const QList<std::pair<QByteArray, std::optional<bool>>> cases{
      {"[Desktop Entry]\nHidden=true\n", true},
      {"[Desktop Entry]\r\nHidden=true\r", true},  // white space after the value is ignored
      {"[Desktop Entry]\nHidden=false  \n", false},
      {"[Desktop Entry]\nHidden=true\rIcon=x\r", std::nullopt},  // not a boolean
      {"[Desktop Entry]\nName=x\n", std::nullopt},
  };
  for (const auto& [bytes, hidden] : cases) {
    SCOPED_TRACE(bytes.toStdString());
    EXPECT_EQ(KeyFileReader(bytes).booleanValue("Desktop Entry", "Hidden"), hidden);
  }
}

TEST(KeyFileReader, ListsEveryGroupWithTheRawValueOfEachKey) {
  // Expected: the later "Name=B " replaces A and keeps its space, the Exec on the unterminated
  // last line keeps its CR, the comment line yields nothing, and the empty group is listed with no
  // keys.
  const KeyFileReader reader(
      "# comment\n[Desktop Entry]\nName=A\nName[fr]=Caf\xE9\n\n[Empty]\n[Desktop Entry]\nName=B \nExec=/a/z\r");
  const QMap<QByteArray, QMap<QByteArray, QByteArray>> expected{
      {"Desktop Entry", {{"Name", "B "}, {"Name[fr]", "Caf\xE9"}, {"Exec", "/a/z\r"}}},
      {"Empty", {}},
  };
  EXPECT_EQ(reader.rawValues(), expected);
  // An entry that does not load lists no groups at all.
  EXPECT_TRUE(KeyFileReader("[Desktop Entry]\nsecret words\n").rawValues().isEmpty());
}

TEST(KeyFileReader, SaysWhyGLibRefusesAnEntryWithoutQuotingIt) {
  // The leading bytes before the bracket make the first line unreadable, and with CR-only line
  // ends the whole input is one line; the expected messages never repeat text such as "secret
  // words".
  const QList<std::pair<QByteArray, QString>> cases{
      {"\xEF\xBB\xBF[Desktop Entry]\nExec=/a/z\n", "a line is neither a group, a key nor a comment"},
      {"[Desktop Entry]\nsecret words\n", "a line is neither a group, a key nor a comment"},
      {"[Desktop Entry] secret\nExec=/a/z\n", "a line is neither a group, a key nor a comment"},
      {"[Desktop Entry]\rExec=/a/z\r", "it does not start with a group"},
      {"Exec=/a/z\n", "it does not start with a group"},
  };
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(bytes.toStdString());
    const KeyFileReader reader(bytes);
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(reader.error(), why);
    // A failed load exposes no groups and no values.
    EXPECT_FALSE(reader.hasGroup("Desktop Entry"));
    EXPECT_EQ(reader.rawValue("Desktop Entry", "Exec"), std::nullopt);
  }
  // Loads, but without the group.
  EXPECT_FALSE(KeyFileReader("").hasGroup("Desktop Entry"));
  EXPECT_TRUE(KeyFileReader("").loaded());
}

}  // namespace
}  // namespace zq::platform::testing
