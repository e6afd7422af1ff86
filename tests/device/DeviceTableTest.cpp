// DeviceTableTest.cpp - device tables: images, finds, removal and copies.
#include <korutil/Device.h>

#include <gtest/gtest.h>

#include <memory>

#include "device/DeviceTestSupport.h"

namespace {

// For each byte order, an empty table reports size 8 and saves as eight zero bytes: the reserved
// word and a device count of zero, the same two words the next test writes with RawImage before
// the devices.
TEST(DeviceTable, EmptyTableImage) {
  for (int swap : {0, 1}) {
    DeviceTable table;
    EXPECT_EQ(0ul, table.GetCount());
    EXPECT_EQ(8ul, table.GetSize());
    EXPECT_EQ(Bytes(8, 0), SaveImage(table, swap));
  }
}

// The expected image is the table head (reserved word 0, count 2) followed by each device's own
// image in the order added; with swap set, the head words are byte-reversed like the device
// images.
TEST(DeviceTable, ImageHoldsTheDeviceImagesInOrder) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    DeviceDescription a = MakeDevice("A", "P", "1", 1);
    DeviceDescription b = MakeDevice("B", "P", "2", 2);
    DeviceTable table;
    table.AddDevice(&a);
    table.AddDevice(&b);
    Bytes expected = RawImage(swap).U32(0).U32(2).bytes;
    const Bytes ia = SaveImage(a, swap), ib = SaveImage(b, swap);
    expected.insert(expected.end(), ia.begin(), ia.end());
    expected.insert(expected.end(), ib.begin(), ib.end());
    EXPECT_EQ(expected, SaveImage(table, swap));
  }
}

TEST(DeviceTable, RoundTripKeepsDevicesAndReservedWord) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    DeviceTable table = MakeNestedCatalogue();
    Bytes image = SaveImage(table, swap);
    // Byte 0 in native order, or byte 3 when swapped, is the low byte of the first word, so 0x5A
    // lands in the reserved word; the final byte-for-byte comparison shows Load keeps that word
    // and SaveImage writes it back.
    image[swap ? 3 : 0] = 0x5A;  // the reserved word, written by no setter
    DeviceTable back;
    // Load returns the address just past the bytes it read, so equality with the image end shows
    // that all three nested levels were consumed.
    EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), swap));
    ExpectSameTable(table, back, "plant");
    EXPECT_EQ(image, SaveImage(back, swap));
  }
}

// AddDevice returns the index of the new entry, here 0, 1 and 2 in turn, and stores a copy: the
// stored pointer differs from the argument, and entry 2's name is still read after the original is
// destroyed by the reset.
TEST(DeviceTable, AddDeviceStoresCopies) {
  DeviceTable table;
  auto device = std::make_unique<DeviceDescription>(T("Pump"));
  EXPECT_EQ(0ul, table.AddDevice(device.get()));
  EXPECT_EQ(1ul, table.AddDevice(device.get()));
  EXPECT_EQ(2ul, table.AddDevice(device.get()));
  EXPECT_NE(device.get(), table.GetDevice(0));
  device.reset();
  EXPECT_STREQ("Pump", table.GetDevice(2)->GetName());
  EXPECT_EQ(3ul, table.AddDevice(nullptr));  // adds nothing; the index has no device
  EXPECT_EQ(3ul, table.GetCount());
  EXPECT_EQ(nullptr, table.GetDevice(3));
}

// Entries 0 and 1 share a name up to case, entries 1 and 2 share project P2, and entries 0 and 2
// share GUID seed 1, so each find below is decided by one particular argument.
class DeviceTableFinds : public ::testing::Test {
protected:
  void SetUp() override {
    DeviceDescription pump = MakeDevice("Pump", "P1", "A", 1);
    DeviceDescription other = MakeDevice("pump", "P2", "B", 2);
    DeviceDescription third = MakeDevice("Valve", "P2", "C", 1);  // the first device's GUID
    table.AddDevice(&pump);
    table.AddDevice(&other);
    table.AddDevice(&third);
  }
  DeviceTable table;
};

// A match yields the first matching index and a miss yields the count 3, while a null name gives
// 0xFFFFFFFF; names, projects and instances compare without case, and a null project or instance
// matches any. For example, "pump P1 B" misses because entry 0 has instance A and entry 1 has
// project P2.
TEST_F(DeviceTableFinds, ByNamesAndByGuid) {
  GUID g1 = MakeGuid(1), g2 = MakeGuid(2), g9 = MakeGuid(9), none = GUID();
  struct Case {
    const char* what;
    unsigned long found;
    unsigned long expected;
  } cases[] = {
      {"PUMP", table.FindDevice(T("PUMP"), nullptr, nullptr), 0},
      {"pump p2", table.FindDevice(T("pump"), T("p2"), nullptr), 1},
      {"pump P3", table.FindDevice(T("pump"), T("P3"), nullptr), 3},
      {"pump - b", table.FindDevice(T("pump"), nullptr, T("b")), 1},
      {"pump P1 B", table.FindDevice(T("pump"), T("P1"), T("B")), 3},
      {"null name", table.FindDevice(static_cast<char*>(nullptr), T("P1"), nullptr), 0xFFFFFFFFul},
      {"guid 1", table.FindDevice(g1, nullptr, nullptr), 0},
      {"guid 1 P2", table.FindDevice(g1, T("P2"), nullptr), 2},
      {"guid 2 instance c", table.FindDevice(g2, nullptr, T("c")), 3},
      {"guid 9", table.FindDevice(g9, nullptr, nullptr), 3},
      {"no guid", table.FindDevice(none, nullptr, nullptr), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.found) << c.what;

  // GetDevice takes the same search arguments and gives the entry's pointer, or null wherever
  // FindDevice gives the count or 0xFFFFFFFF.
  EXPECT_EQ(table.GetDevice(1), table.GetDevice(T("pump"), T("P2"), nullptr));
  EXPECT_EQ(nullptr, table.GetDevice(T("pump"), T("P3"), nullptr));
  EXPECT_EQ(nullptr, table.GetDevice(static_cast<char*>(nullptr), T("P1"), nullptr));
  EXPECT_EQ(table.GetDevice(2), table.GetDevice(g1, T("p2"), nullptr));
  EXPECT_EQ(nullptr, table.GetDevice(g9, nullptr, nullptr));

  // The all-zero GUID finds a device without GUID.
  DeviceDescription plain(T("Plain"));
  table.AddDevice(&plain);
  EXPECT_EQ(3ul, table.FindDevice(none, nullptr, nullptr));
}

TEST_F(DeviceTableFinds, IdentityVersusContent) {
  // Same GUID and descriptors as entry 0, other names: equal by content, not the same object.
  DeviceDescription lookalike = MakeDevice("Other", "X", "Y", 1);
  // FindDevice by pointer looks for that very object, so the lookalike gives the count 3;
  // FindDeviceByDescription still finds entry 0 even though names and info text differ.
  EXPECT_EQ(3ul, table.FindDevice(&lookalike));
  EXPECT_EQ(0ul, table.FindDeviceByDescription(&lookalike));
  EXPECT_EQ(1ul, table.FindDevice(table.GetDevice(1)));
  EXPECT_EQ(1ul, table.FindDeviceByDescription(table.GetDevice(1)));
  EXPECT_EQ(3ul, table.FindDevice(static_cast<DeviceDescription*>(nullptr)));
  EXPECT_EQ(3ul, table.FindDeviceByDescription(nullptr));
  // The stranger has entry 0's names but GUID seed 7, which also changes its address and word
  // count, so the content search misses and gives the count.
  DeviceDescription stranger = MakeDevice("Pump", "P1", "A", 7);
  EXPECT_EQ(3ul, table.FindDeviceByDescription(&stranger));
}

TEST_F(DeviceTableFinds, RemovalHandsTheDeviceBack) {
  struct Case {
    const char* what;
    int remove;  // index to remove, or -1 for a device that is not an entry, -2 for null
    std::vector<const char*> instances;
  } cases[] = {
      {"middle", 1, {"A", "C"}},         {"first", 0, {"B", "C"}},
      {"last", 2, {"A", "B"}},           {"past the end", 3, {"A", "B", "C"}},
      {"stranger", -1, {"A", "B", "C"}}, {"null", -2, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on a fresh copy of the fixture table, so removals from earlier cases do not
    // carry over.
    DeviceTable t(table);
    if (c.remove >= 0) {
      // The pointer is taken before removal because the test expects RemoveDevice to hand the
      // device to the caller unfreed; the unique_ptr then frees it. Past the end, GetDevice(3) is
      // null and the table stays whole.
      std::unique_ptr<DeviceDescription> removed(t.GetDevice(c.remove));
      t.RemoveDevice(static_cast<unsigned long>(c.remove));
      if (removed) {
        // The caller owns the removed device: it is intact and no longer an entry.
        EXPECT_STREQ(table.GetDevice(c.remove)->GetInstanceName(), removed->GetInstanceName());
        EXPECT_EQ(t.GetCount(), t.FindDevice(removed.get()));
      }
    } else if (c.remove == -1) {
      // A copy of entry 0 is a different object, so removal by pointer finds no entry and, like
      // null, leaves all three devices.
      DeviceDescription stranger = *t.GetDevice(0);
      t.RemoveDevice(&stranger);
    } else {
      t.RemoveDevice(static_cast<DeviceDescription*>(nullptr));
    }
    ASSERT_EQ(c.instances.size(), t.GetCount());
    for (size_t i = 0; i < c.instances.size(); ++i)
      EXPECT_STREQ(c.instances[i], t.GetDevice(i)->GetInstanceName());
  }
  // Removal by pointer, then adding again reuses the room.
  DeviceTable t(table);
  std::unique_ptr<DeviceDescription> removed(t.GetDevice(0));
  t.RemoveDevice(removed.get());
  EXPECT_EQ(2ul, t.GetCount());
  // Adding the removed device again stores a fresh copy at the end, index 2, after B and C.
  EXPECT_EQ(2ul, t.AddDevice(removed.get()));
  EXPECT_STREQ("A", t.GetDevice(2)->GetInstanceName());
}

TEST(DeviceTable, LoadOfNullEmptiesTheTable) {
  DeviceTable table = MakeNestedCatalogue();
  // Load of null returns null and leaves the table empty rather than keeping the catalogue it
  // held.
  EXPECT_EQ(nullptr, table.Load(nullptr));
  EXPECT_EQ(0ul, table.GetCount());
}

TEST(DeviceTable, CopiesSurviveTheirSource) {
  auto source = std::make_unique<DeviceTable>(MakeNestedCatalogue());
  DeviceTable reference = MakeNestedCatalogue();
  DeviceTable assigned;
  DeviceDescription stale(T("stale"));
  assigned.AddDevice(&stale);
  // Assignment must replace the stale device; then copy construction and Duplicate are taken, and
  // all three are checked after the source is destroyed, against a separately built catalogue,
  // field by field and byte for byte.
  assigned = *source;
  DeviceTable constructed(*source);
  std::unique_ptr<DeviceTable> duplicate(source->Duplicate());
  source.reset();
  for (DeviceTable* t : {&assigned, &constructed, duplicate.get()}) {
    ExpectSameTable(reference, *t, "copy");
    EXPECT_EQ(SaveImage(reference, 0), SaveImage(*t, 0));
  }
  DeviceTable& same = assigned;
  // Self-assignment through a reference must keep the contents whole.
  assigned = same;
  ExpectSameTable(reference, assigned, "self");
}

// Assignment from a part of the target itself: the source is copied before the target's old
// contents, which own it, are freed.
TEST(DeviceTable, AssignmentFromAPartOfItself) {
  {
    DeviceTable plant = MakeNestedCatalogue();
    DeviceTable* sensors = TableParam(*plant.GetDevice(0), "Sensors")->GetDeviceTable();
    // The expected copy is taken first because sensors lies inside plant's own pump descriptor and
    // is freed by the assignment.
    DeviceTable expected(*sensors);
    plant = *sensors;
    ExpectSameTable(expected, plant, "table from its nested table");
  }
  {
    DeviceTable plant = MakeNestedCatalogue();
    DeviceDescription& pump = *plant.GetDevice(0);
    DeviceDescription& sensor = *TableParam(pump, "Sensors")->GetDevice(0);
    DeviceDescription expected(sensor);
    pump = sensor;
    ExpectSameDevice(expected, pump, "device from its nested device");
  }
  {
    DeviceTable plant = MakeNestedCatalogue();
    ParameterDeviceTable& sensors = *TableParam(*plant.GetDevice(0), "Sensors");
    ParameterDeviceTable& probes = *TableParam(*sensors.GetDevice(0), "Probes");
    ParameterDeviceTable expected(probes);
    // Same case one level lower: a table parameter is assigned from the probes parameter nested
    // inside one of its own devices.
    sensors = probes;
    EXPECT_TRUE(sensors == expected);
    ExpectSameTable(*expected.GetDeviceTable(), *sensors.GetDeviceTable(), "parameter");
  }
}

}  // namespace
