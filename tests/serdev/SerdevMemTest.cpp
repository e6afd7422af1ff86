// SerdevMemTest.cpp - the fixed-memory device: writes cut at the capacity, refused
// construction, and two devices over one block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SerdevSupport.h"

using namespace serdevtest;

namespace {

// Every write over an empty 10-byte block (with a guard byte after it).
TEST(SerdevMem, WritesAreCutAtTheCapacity) {
  struct Case {
    const char* name;
    long before;    // bytes written first with PutBlock
    bool isString;  // then PutString of `data`, else PutBlock of it
    std::string data;
    long result;
    SDERROR status;
    long end;            // defined size and write position afterwards
    std::string stored;  // the block's bytes afterwards
  } cases[] = {
      {"block below the capacity", 0, false, "123456789", 9, SDERR_OK, 9, "123456789"},
      {"block reaching the capacity", 9, false, "X", 1, SDERR_OK, 10, "aaaaaaaaaX"},
      {"block exactly the capacity", 0, false, "0123456789", 10, SDERR_OK, 10, "0123456789"},
      {"block past the capacity", 8, false, "XYZ", 0, SDERR_FULL, 10, "aaaaaaaaXY"},
      {"record ending at the capacity", 0, true, "12345678", 10, SDERR_OK, 10, "12345678\r\n"},
      {"record losing its LF", 0, true, "123456789", 9, SDERR_FULL, 10, "123456789\r"},
      {"record losing CR LF", 0, true, "0123456789", 10, SDERR_FULL, 10, "0123456789"},
      {"record text too long", 0, true, "0123456789A", 0, SDERR_FULL, 10, "0123456789"},
      {"empty block at the capacity", 10, false, "", 0, SDERR_OK, 10, "aaaaaaaaaa"},
      {"any block past a full one", 10, false, "X", 0, SDERR_FULL, 10, "aaaaaaaaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char block[11];
    std::memset(block, 0, sizeof block);
    block[10] = '#';
    KorMemSerDev dev(block, 10, 0);
    std::string first(static_cast<std::size_t>(c.before), 'a');
    if (c.before) {
      ASSERT_EQ(c.before, dev.PutBlock(Mutable(first), c.before));
    }
    std::string data = c.data;
    EXPECT_EQ(c.result, c.isString ? dev.PutString(Mutable(data))
                                   : dev.PutBlock(Mutable(data), static_cast<long>(data.size())));
    EXPECT_EQ(c.status, dev.GetStatus());
    EXPECT_EQ(c.end, dev.GetMaxDefinedSerDev());
    EXPECT_EQ(c.end, dev.TellWrite());
    EXPECT_EQ(c.stored, std::string(block, static_cast<std::size_t>(c.end)));
    EXPECT_EQ('#', block[10]);
  }
}

TEST(SerdevMem, FullBlockKeepsRefusingButAllowsOverwriting) {
  char block[4];
  KorMemSerDev dev(block, 4, 0);
  char data[] = "abcd";
  EXPECT_EQ(4, dev.PutBlock(data, 4));
  EXPECT_EQ(SDERR_OK, dev.GetStatus());
  EXPECT_EQ(0, dev.PutBlock(data, 1));
  EXPECT_EQ(SDERR_FULL, dev.GetStatus());
  dev.SeekWrite(1);
  EXPECT_EQ(2, dev.PutBlock(data, 2));
  EXPECT_EQ(SDERR_OK, dev.GetStatus());
  EXPECT_EQ(0, std::memcmp(block, "aabd", 4));
}

TEST(SerdevMem, ConstructionTakesTheCallersData) {
  char block[8] = {'a', 'b', '\r', '\n', 'c', 'd', 0, 0};
  KorMemSerDev dev(block, 8, 6);
  EXPECT_EQ(SDERR_OK, dev.GetStatus());
  EXPECT_EQ(8, dev.GetMaxSerDev());
  EXPECT_EQ(6, dev.GetMaxDefinedSerDev());
  EXPECT_EQ(6, dev.TellWrite());
  EXPECT_EQ(0, dev.TellRead());
}

TEST(SerdevMem, RefusedArgumentsGiveADeviceThatHoldsNothing) {
  char block[8] = "abcdefg";
  struct Case {
    char* block;
    long capacity, defined;
  } cases[] = {{nullptr, 8, 0}, {block, -1, 0}, {block, 8, 9}, {block, 8, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + "/" + std::to_string(c.defined));
    KorMemSerDev dev(c.block, c.capacity, c.defined);
    EXPECT_EQ(SDERR_IO, dev.GetStatus());
    EXPECT_EQ(0, dev.GetMaxSerDev());
    EXPECT_EQ(0, dev.GetMaxDefinedSerDev());
    char data[] = "xy";
    EXPECT_EQ(0, dev.PutBlock(data, 2));
    EXPECT_EQ(SDERR_FULL, dev.GetStatus());
    EXPECT_EQ(0, dev.PutString(data));
    EXPECT_EQ(0, dev.GetBlock(data, 2));
    EXPECT_EQ(SDERR_EOF, dev.GetStatus());
  }
  EXPECT_STREQ("abcdefg", block);
  KorMemSerDev empty(nullptr, 0, 0);
  EXPECT_EQ(SDERR_OK, empty.GetStatus()) << "no block and no capacity is a valid empty device";
}

// Transfers between the device's block and a range of that same block that overlaps it
// act as if the bytes were copied aside first, with encoding on as well as off.
TEST(SerdevMem, OverlappingTransfersInsideTheBlock) {
  struct Case {
    const char* name;
    bool write;     // PutBlock of block[from .. from + 6) at `position`, else GetBlock into it
    long position;  // write or read position
    long from;
  } cases[] = {
      {"write ahead of its source", true, 2, 0},
      {"write behind its source", true, 0, 2},
      {"write onto its source", true, 1, 1},
      {"read landing ahead of the stored bytes", false, 0, 2},
      {"read landing behind the stored bytes", false, 2, 0},
  };
  for (int encoding : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (encoding ? " encoded" : " plain"));
      const std::string stored = encoding ? Scrambled("abcdefgh") : std::string("abcdefgh");
      char block[16] = {};
      std::memcpy(block, stored.data(), 8);
      KorMemSerDev dev(block, 16, 8);
      dev.SetEncoding(encoding);
      const std::size_t at = static_cast<std::size_t>(c.position),
                        from = static_cast<std::size_t>(c.from);
      std::string expected = stored;
      if (c.write) {
        ASSERT_EQ(c.position, dev.SeekWrite(c.position));
        const std::string source = stored.substr(from, 6);
        EXPECT_EQ(6, dev.PutBlock(block + from, 6));
        expected.replace(at, 6, encoding ? Scrambled(source, static_cast<uint32_t>(at)) : source);
      } else {
        ASSERT_EQ(c.position, dev.SeekRead(c.position));
        EXPECT_EQ(6, dev.GetBlock(block + from, 6));
        expected.replace(from, 6, std::string("abcdefgh").substr(at, 6));
      }
      EXPECT_EQ(expected, std::string(block, 8));
    }
  }
}

// A record read into a buffer that lies inside the device's own block arrives as if
// copied aside first.
TEST(SerdevMem, RecordReadIntoTheBlockItself) {
  for (int encoding : {0, 1}) {
    SCOPED_TRACE(encoding);
    const std::string stream = "abcdefghijklmnopqrst\r\nxy";
    char block[32] = {};
    const std::string stored = encoding ? Scrambled(stream) : stream;
    std::memcpy(block, stored.data(), stored.size());
    KorMemSerDev dev(block, 32, static_cast<long>(stored.size()));
    dev.SetEncoding(encoding);
    EXPECT_EQ(21, dev.GetString(block + 1, 30));
    EXPECT_EQ(SDERR_OK, dev.GetStatus());
    EXPECT_STREQ("abcdefghijklmnopqrst", block + 1);
  }
}

// Two devices over one block see each other's bytes, not each other's sizes; a second
// device constructed over encoded data reads it back with encoding on.
TEST(SerdevMem, SecondDeviceOverTheSameBlock) {
  char block[32];
  KorMemSerDev writer(block, 32, 0);
  writer.SetEncoding(1);
  char text[] = "record";
  ASSERT_EQ(8, writer.PutString(text));
  KorMemSerDev reader(block, 32, 8);
  reader.SetEncoding(1);
  char buffer[16];
  EXPECT_EQ(7, reader.GetString(buffer, sizeof buffer));
  EXPECT_STREQ("record", buffer);
  writer.PutString(text);
  EXPECT_EQ(8, reader.GetMaxDefinedSerDev());

  KorMemSerDev assigned(nullptr, 0, 0);
  assigned = reader;
  EXPECT_EQ(8, assigned.GetMaxDefinedSerDev());
  EXPECT_EQ(32, assigned.GetMaxSerDev());
  assigned.SeekRead(0);
  EXPECT_EQ(7, assigned.GetString(buffer, sizeof buffer));
  EXPECT_STREQ("record", buffer);
}

}  // namespace
