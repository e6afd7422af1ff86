// CatalogTreeTest.cpp - the text tree of a catalogue, whole and in pieces.
#include "tests/tools/CatalogFixtures.h"
#include "tools/CatalogTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The every-type catalogue (nested tables, escapes, texts above 0x7F) repeated until its tree
// runs to several pieces.
void MakeLongCatalog(DeviceTable& table) {
  DeviceTable every;
  MakeEveryTypeCatalog(every);
  for (int copy = 0; copy < 80; ++copy)
    for (unsigned long i = 0; i < every.GetCount(); ++i) table.AddDevice(every.GetDevice(i));
}

// Collects the pieces a sink is handed; refuses the piece numbered `refuse` (from 0).
struct Pieces {
  std::vector<std::string> taken;
  size_t offered = 0;
  size_t refuse = SIZE_MAX;

  TextSink Sink() {
    return [this](const char* data, size_t size) {
      if (offered++ == refuse) return false;
      taken.emplace_back(data, size);
      return true;
    };
  }
  std::string Joined() const {
    std::string text;
    for (const std::string& piece : taken) text += piece;
    return text;
  }
};

// The pieces, put together, are the whole text in every code page and at any indent, and
// each ends at a line's end.
TEST(ToolsTree, PiecesMakeTheWholeText) {
  DeviceTable table;
  MakeLongCatalog(table);
  for (CodePage page : {CodePage::Cp1252, CodePage::Latin1, CodePage::Utf8}) {
    for (int indent : {0, 4}) {
      SCOPED_TRACE(std::string(CodePageName(page)) + ", indent " + std::to_string(indent));
      const std::string whole = TableTree(table, indent, page);
      Pieces pieces;
      ASSERT_TRUE(TableTree(table, indent, page, pieces.Sink()));
      EXPECT_GT(pieces.taken.size(), 2u);
      EXPECT_TRUE(pieces.Joined() == whole);  // not EXPECT_EQ: a megabyte-long message
      for (const std::string& piece : pieces.taken) {
        ASSERT_FALSE(piece.empty());
        EXPECT_EQ('\n', piece.back());
        EXPECT_LE(piece.size(), 2 * TextPieces::kPiece);
      }
    }
  }
}

// Each kind of text on its line as Printable shows it: empty texts end at the colon, plain
// ones stand as they are, escapes and texts above 0x7F anywhere in the text are converted.
TEST(ToolsTree, TextLines) {
  const struct {
    CodePage page;
    const char* stored;
    const char* line;
  } cases[] = {
      {CodePage::Cp1252, "", "  name:\n"},
      {CodePage::Cp1252, "Pump 7", "  name: Pump 7\n"},
      {CodePage::Cp1252, "\\share", "  name: \\\\share\n"},
      {CodePage::Cp1252, "a\\", "  name: a\\\\\n"},
      {CodePage::Cp1252, "\tTab", "  name: \\x09Tab\n"},
      {CodePage::Cp1252, "del\x7F", "  name: del\\x7F\n"},
      {CodePage::Cp1252, "caf\xE9 \x80", "  name: caf\xC3\xA9 \xE2\x82\xAC\n"},
      {CodePage::Latin1, "\x80x", "  name: \\x80x\n"},
      {CodePage::Utf8, "caf\xC3\xA9", "  name: caf\xC3\xA9\n"},
      {CodePage::Utf8, "bad \xE9", "  name: bad \\xE9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    DeviceTable table;
    DeviceDescription device(const_cast<char*>(c.stored));
    table.AddDevice(&device);
    const std::string tree = TableTree(table, 0, c.page);
    EXPECT_NE(std::string::npos, tree.find("device 0\n" + std::string(c.line))) << tree;
    Pieces pieces;
    ASSERT_TRUE(TableTree(table, 0, c.page, pieces.Sink()));
    EXPECT_EQ(tree, pieces.Joined());
  }
}

// A sink that refuses a piece gets nothing after it, and the refusal is the result.
TEST(ToolsTree, RefusedPieceStopsTheText) {
  DeviceTable table;
  MakeLongCatalog(table);
  const std::string whole = TableTree(table, 0, CodePage::Cp1252);
  for (size_t refuse : {0, 1}) {
    SCOPED_TRACE(refuse);
    Pieces pieces;
    pieces.refuse = refuse;
    EXPECT_FALSE(TableTree(table, 0, CodePage::Cp1252, pieces.Sink()));
    EXPECT_EQ(refuse + 1, pieces.offered);
    EXPECT_EQ(refuse, pieces.taken.size());
    EXPECT_EQ(0u, whole.find(pieces.Joined()));
  }
}

}  // namespace
