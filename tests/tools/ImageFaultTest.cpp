// ImageFaultTest.cpp - check names the parameter and the field where a device image goes
// wrong, with the field's byte offset, for a table of damaged images.
#include "tests/tools/ToolFiles.h"
#include "tests/tools/ToolRunner.h"
#include "tools/CatalogLoad.h"
#include "tools/ImageFault.h"

#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

char* Tx(const char* text) { return const_cast<char*>(text); }

// One device "Pump" with a DINT "Speed", a SUBRANGE "Level" and an ENUM "Mode" of three
// entries, and where their fields lie in the plain native image.
struct PumpImage {
  std::string bytes;
  size_t levelStart = 0, modeStart = 0;   // descriptor starts
  size_t levelCode = 0, levelBounds = 0;  // type code and bounds of "Level"
  size_t modeCount = 0;                   // the entry count of "Mode"
  size_t modeEnd = 0;                     // the end of the descriptor of "Mode"
  size_t deviceStart = 8;

  PumpImage() {
    DeviceTable table;
    DeviceDescription device(Tx("Pump"), Tx("Plant"), Tx("P-1"));
    ParameterDesc speed(1, Tx("Speed"), PT_DINT, Tx("rpm"));
    ParameterDesc level(2, Tx("Level"), 0L, 100L, Tx("%"));
    ParameterEnum modes;
    modes.AddValue(0, Tx("Off"));
    modes.AddValue(1, Tx("Manual"));
    modes.AddValue(2, Tx("Auto"));
    ParameterDesc mode(3, Tx("Mode"), &modes, Tx(""));
    device.AddParameter(&speed);
    device.AddParameter(&level);
    device.AddParameter(&mode);
    table.AddDevice(&device);
    bytes = CatalogBytes(table, CatalogForm());

    // The device's head: size, reserved word, GUID, flags, address, DWORDs, four texts
    // ("Pump", "Plant", "P-1" and no info text), the parameter count.
    const size_t head = 36 + 5 + 6 + 4 + 1 + 4;
    levelStart = deviceStart + head + speed.GetSize();
    modeStart = levelStart + level.GetSize();
    // A descriptor: size, id, name and comment, then its parameter: type code, value, ...
    levelCode = levelStart + 8 + 6 + 2;
    levelBounds = levelCode + 4 + 4;
    modeCount = modeStart + 8 + 5 + 1 + 4 + 4;
    modeEnd = modeStart + mode.GetSize();
  }

  void PutWord(size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }
  uint32_t Word(size_t offset) const {
    uint32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
  }
};

TEST(ToolsImageFault, NamesTheParameterAndTheFieldAtFault) {
  const PumpImage good;
  ASSERT_EQ(good.modeEnd, good.bytes.size()) << "the offsets of the image are worked out wrong";

  struct Case {
    const char* what;
    void (*damage)(PumpImage&);
    std::string says;
  } cases[] = {
      {"a descriptor too short for its bounds",
       [](PumpImage& p) { p.PutWord(p.levelStart, p.Word(p.levelStart) - 8); },
       "device 0 'Pump', parameter 1 'Level': bounds at byte " + std::to_string(good.levelBounds) +
           ": they run past the parameter's end"},
      {"an entry count larger than the entries", [](PumpImage& p) { p.PutWord(p.modeCount, 1000); },
       "device 0 'Pump', parameter 2 'Mode': entry 3 at byte " + std::to_string(good.modeEnd) +
           ": runs past the parameter's end (1000 entries)"},
      {"a descriptor larger than the device", [](PumpImage& p) { p.PutWord(p.modeStart, 5000); },
       "device 0 'Pump', parameter 2: size field at byte " + std::to_string(good.modeStart) +
           ": says 5000 bytes, more than the " + std::to_string(good.modeEnd - good.modeStart) +
           " left in the device"},
      {"a type code with no bounds where bounds are",
       [](PumpImage& p) { p.PutWord(p.levelCode, PT_DINT); },
       "device 0 'Pump', parameter 1 'Level': end at byte " + std::to_string(good.levelBounds) +
           ": the parameter's parts end here, its size field says byte " +
           std::to_string(good.modeStart)},
      {"a device too short for its parameters",
       [](PumpImage& p) {
         p.PutWord(p.deviceStart, p.Word(p.deviceStart) - 3);
         p.bytes.resize(p.bytes.size() - 3);
       },
       "device 0 'Pump', parameter 2: size field at byte " + std::to_string(good.modeStart) +
           ": says " + std::to_string(good.modeEnd - good.modeStart) + " bytes, more than the " +
           std::to_string(good.modeEnd - good.modeStart - 3) + " left in the device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PumpImage damaged = good;
    c.damage(damaged);
    DeviceTable table;
    ASSERT_EQ(nullptr, table.LoadChecked(reinterpret_cast<unsigned char*>(&damaged.bytes[0]),
                                         static_cast<unsigned long>(damaged.bytes.size())))
        << "the damage should fail the checked load";
    EXPECT_EQ(c.says, DeviceImageFault(reinterpret_cast<const unsigned char*>(damaged.bytes.data()),
                                       damaged.bytes.size(), damaged.deviceStart, false, 0));
  }
  EXPECT_EQ("", DeviceImageFault(reinterpret_cast<const unsigned char*>(good.bytes.data()),
                                 good.bytes.size(), good.deviceStart, false, 0))
      << "a whole device has no field at fault";
}

using ToolsImageFaultCheck = ToolFiles;

TEST_F(ToolsImageFaultCheck, CheckSaysTheFieldInBothByteOrders) {
  PumpImage damaged;
  damaged.PutWord(damaged.modeCount, 1000);
  const std::string native = File("native.bin");
  WriteWholeFile(native, damaged.bytes);
  ToolResult r = RunKorutil({"check", "--native", "--plain", native});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos,
            r.err.find("byte 8: device 0 of 1 is malformed or truncated: device 0 'Pump', "
                       "parameter 2 'Mode': entry 3 at byte " +
                       std::to_string(damaged.modeEnd)))
      << r.err;

  // The same damage in the swapped image: its words are read in their byte order.
  DeviceTable table;
  PumpImage good;
  ASSERT_NE(nullptr, table.LoadChecked(reinterpret_cast<unsigned char*>(&good.bytes[0]),
                                       static_cast<unsigned long>(good.bytes.size())));
  std::string swapped = CatalogBytes(table, CatalogForm{true, false});
  const uint32_t count = 1000;
  const unsigned char big[4] = {0, 0, count >> 8, count & 0xFF};
  std::memcpy(&swapped[good.modeCount], big, 4);
  const std::string swappedFile = File("swapped.bin");
  WriteWholeFile(swappedFile, swapped);
  r = RunKorutil({"check", "--swap", "--plain", swappedFile});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos,
            r.err.find("parameter 2 'Mode': entry 3 at byte " + std::to_string(good.modeEnd) +
                       ": runs past the parameter's end (1000 entries)"))
      << r.err;
}

}  // namespace
