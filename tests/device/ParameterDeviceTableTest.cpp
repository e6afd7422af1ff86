// ParameterDeviceTableTest.cpp - the device-table parameter: selection, stepping, images,
// equality, copies, and its place in descriptors.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/DeviceTestSupport.h"

namespace {

// A parameter holding three devices A, B, C with distinct GUIDs.
class ParameterDeviceTableThree : public ::testing::Test {
protected:
  void SetUp() override {
    for (unsigned i = 0; i < 3; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      DeviceDescription d = MakeDevice(name.c_str(), "P", "I", i + 1);
      // AddDevice returns indexes 0, 1 and 2 for A, B and C, which get GUID seeds 1 to 3.
      EXPECT_EQ(i, p.AddDevice(&d));
    }
  }
  // The value text is the selected index in decimal.
  std::string Value() { return p.GetValueText(); }
  ParameterDeviceTable p;
};

TEST(ParameterDeviceTable, NewOneIsEmpty) {
  ParameterDeviceTable p;
  EXPECT_EQ(PT_DEVICETABLE, p.GetType());
  EXPECT_STREQ("DEVICETABLE", p.GetTypeText());
  EXPECT_STREQ("0", p.GetValueText());
  EXPECT_EQ(nullptr, p.GetCurrentDevice());
  EXPECT_EQ(nullptr, p.GetDevice(0));
  ASSERT_NE(nullptr, p.GetDeviceTable());
  EXPECT_EQ(0ul, p.GetDeviceTable()->GetCount());
  // On an empty table, Last and a SetValue past the end both leave the index at 0.
  p.Last();
  p.SetValue(T("3"));
  EXPECT_STREQ("0", p.GetValueText());
}

TEST_F(ParameterDeviceTableThree, SetValueSelectsOrFallsOnTheLast) {
  struct Case {
    const char* text;
    const char* index;
  } cases[] = {{"1", "1"},   {"7", "2"}, {"-1", "2"},          {"1.9", "1"},   {"2#11", "2"},
               {"abc", "0"}, {"0", "0"}, {"99999999999", "2"}, {nullptr, "0"}, {"16#1", "1"}};
  // The index is set to 1 before each case, so each result comes from that case's text alone.
  // Texts past the last index, including "-1" and an overlong number, fall on index 2; "1.9" gives
  // 1; "abc" and null give 0; the 16# form gives 1.
  for (const Case& c : cases) {
    p.SetValue(T("1"));
    p.SetValue(T(c.text));
    EXPECT_EQ(c.index, Value()) << (c.text ? c.text : "null");
  }
  // Last selects index 2, device C; First selects index 0, device A.
  p.Last();
  EXPECT_EQ("2", Value());
  EXPECT_STREQ("C", p.GetCurrentDevice()->GetName());
  p.First();
  EXPECT_EQ("0", Value());
  EXPECT_STREQ("A", p.GetCurrentDevice()->GetName());
}

TEST_F(ParameterDeviceTableThree, IncHasNoBound) {
  // Inc moves the unsigned index without a bound. At 5 there is no current device; from 0, Inc(-1)
  // wraps to 4294967295; Inc(2) then wraps round to 1, device B.
  p.Inc(5);
  EXPECT_EQ("5", Value());
  EXPECT_EQ(nullptr, p.GetCurrentDevice());
  p.First();
  p.Inc(-1);
  EXPECT_EQ("4294967295", Value());
  p.Inc(2);
  EXPECT_EQ("1", Value());
  EXPECT_STREQ("B", p.GetCurrentDevice()->GetName());
}

TEST_F(ParameterDeviceTableThree, AddDeviceKeepsTheIndexAndCopies) {
  p.SetValue(T("1"));
  auto d = std::make_unique<DeviceDescription>(T("D"));
  // The copy is appended at index 3 and the selection stays 1; a later rename or deletion of the
  // original does not reach the copy.
  EXPECT_EQ(3ul, p.AddDevice(d.get()));
  EXPECT_EQ("1", Value());
  d->SetName(T("changed"));
  EXPECT_STREQ("D", p.GetDevice(3)->GetName());
  d.reset();
  EXPECT_STREQ("D", p.GetDevice(3)->GetName());
  // A null device adds no device, but AddDevice still returns 4 and the count becomes 4.
  EXPECT_EQ(4ul, p.AddDevice(nullptr));
  EXPECT_EQ(4ul, p.GetDeviceTable()->GetCount());
}

TEST_F(ParameterDeviceTableThree, ClearEmptiesAndResets) {
  p.SetValue(T("2"));
  DeviceTable* table = p.GetDeviceTable();
  // Clear resets the index to 0 and empties the same table object, so the pointer taken earlier
  // stays valid.
  p.Clear();
  EXPECT_EQ("0", Value());
  EXPECT_EQ(table, p.GetDeviceTable());  // the table stays; only its devices go
  EXPECT_EQ(0ul, table->GetCount());
}

TEST(ParameterDeviceTable, EmptyImage) {
  struct Case {
    int swap;
    const char* hex;
  } cases[] = {{0, "13000000 00000000 00000000"}, {1, "00000013 00000000 00000000"}};
  for (const Case& c : cases) {
    ParameterDeviceTable p;
    // The 12-byte image is the type code word followed by the empty table's reserved word and
    // count, shown in each byte order.
    EXPECT_EQ(12ul, p.GetSize());
    EXPECT_EQ(Hex(c.hex), SaveImage(p, c.swap));
  }
}

TEST_F(ParameterDeviceTableThree, ImagesAndDuplicatesStartAtIndexZero) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    p.SetValue(T("2"));
    Bytes image = SaveImage(p, swap);
    DeviceTable table = *p.GetDeviceTable();
    Bytes expected = RawImage(swap).U32(PT_DEVICETABLE).bytes;
    const Bytes tableImage = SaveImage(table, swap);
    expected.insert(expected.end(), tableImage.begin(), tableImage.end());
    // The image is the type code and then the table image; the selected index 2 is not stored in
    // it.
    EXPECT_EQ(expected, image);

    ParameterDeviceTable back;
    back.AddDevice(table.GetDevice(0));  // replaced by the load
    back.Inc(3);
    // Load replaces back's device and its index 3, leaving index 0, so back equals p only once its
    // index is set to 2; equality therefore includes the index.
    EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), swap));
    EXPECT_STREQ("0", back.GetValueText());
    ExpectSameTable(*p.GetDeviceTable(), *back.GetDeviceTable(), "loaded");
    EXPECT_FALSE(back == p);
    back.SetValue(T("2"));
    EXPECT_TRUE(back == p);
  }
  // Duplicate starts at index 0, so it differs from p while p is at 2 and equals p once p is at 0.
  std::unique_ptr<ParameterDeviceTable> duplicate(p.Duplicate());
  EXPECT_STREQ("0", duplicate->GetValueText());
  ExpectSameTable(*p.GetDeviceTable(), *duplicate->GetDeviceTable(), "duplicate");
  EXPECT_TRUE(*duplicate != p);
  p.First();
  std::unique_ptr<ParameterDeviceTable> atZero(p.Duplicate());
  EXPECT_TRUE(*atZero == p);
}

TEST_F(ParameterDeviceTableThree, LoadOfNullEmpties) {
  p.SetValue(T("2"));
  // Load of null returns null, resets the index and empties the table.
  EXPECT_EQ(nullptr, p.Load(nullptr));
  EXPECT_EQ("0", Value());
  EXPECT_EQ(0ul, p.GetDeviceTable()->GetCount());
}

TEST_F(ParameterDeviceTableThree, Equality) {
  ParameterDeviceTable same(p);
  ParameterDeviceTable swapped;
  swapped.AddDevice(p.GetDevice(1));
  swapped.AddDevice(p.GetDevice(0));
  swapped.AddDevice(p.GetDevice(2));
  ParameterDeviceTable shorter;
  shorter.AddDevice(p.GetDevice(0));
  ParameterDeviceTable moved(p);
  moved.Inc(1);
  ParameterDeviceTable emptyA, emptyB;
  ParameterSimple simple19(PT_DEVICETABLE);  // carries the code but holds no table
  ParameterSimple simple19b(PT_DEVICETABLE);
  ParameterDeviceTable emptyMoved;
  emptyMoved.Inc(1);
  ParameterSimple dint(PT_DINT);
  struct Case {
    const char* what;
    Parameter& left;
    Parameter& right;
    int equal;
  } cases[] = {
      {"copy", p, same, 1},
      {"swapped order", p, swapped, 0},
      {"fewer devices", p, shorter, 0},
      {"other index", p, moved, 0},
      {"two empty", emptyA, emptyB, 1},
      {"no table, empty table", simple19, emptyA, 1},
      {"empty table, no table", emptyA, simple19, 1},
      {"two without table", simple19, simple19b, 1},
      {"no table, devices", simple19, p, 0},
      {"devices, no table", p, simple19, 0},
      {"no table, other index", simple19, emptyMoved, 0},
      {"other type", p, dint, 0},
  };
  // Equality takes device order, device count and index into account. A ParameterSimple of the
  // device-table type holds no table and, in either order, equals an empty table at index 0, but
  // not a table with devices or one at another index; a different type is never equal. Every case
  // also checks that == and != agree.
  for (const Case& c : cases) {
    EXPECT_EQ(c.equal, c.left == c.right) << c.what;
    EXPECT_EQ(!c.equal, c.left != c.right) << c.what;
  }
}

TEST_F(ParameterDeviceTableThree, CopiesHaveTheirOwnDevices) {
  p.SetValue(T("1"));
  ParameterDeviceTable constructed(p);
  ParameterDeviceTable assigned;
  assigned.AddDevice(p.GetDevice(2));
  // Copy construction and assignment keep index 1 and hold their own device objects; assignment
  // drops the device added before it.
  assigned = p;
  for (ParameterDeviceTable* copy : {&constructed, &assigned}) {
    EXPECT_STREQ("1", copy->GetValueText());
    EXPECT_NE(p.GetDevice(0), copy->GetDevice(0));
    copy->Clear();
  }
  // Clearing both copies leaves p's three devices, and self-assignment keeps its devices and its
  // index.
  EXPECT_EQ(3ul, p.GetDeviceTable()->GetCount());
  ParameterDeviceTable& same = p;
  p = same;
  EXPECT_EQ(3ul, p.GetDeviceTable()->GetCount());
  EXPECT_EQ("1", Value());
}

TEST_F(ParameterDeviceTableThree, DescriptorsCreateAndCopyIt) {
  p.SetValue(T("1"));
  // The descriptor holds its own copy of p, starting at index 0 while p stays at 1; a copied
  // descriptor compares equal to it.
  ParameterDesc desc(4, T("Devices"), &p, T("choice"));
  auto* held = dynamic_cast<ParameterDeviceTable*>(desc.GetParameter());
  ASSERT_NE(nullptr, held);
  EXPECT_NE(&p, held);
  EXPECT_EQ(3ul, held->GetDeviceTable()->GetCount());
  EXPECT_STREQ("0", held->GetValueText());  // a descriptor's copy starts at the first device
  EXPECT_STREQ("1", p.GetValueText());
  ParameterDesc copy(desc);
  EXPECT_TRUE(copy == desc);

  // Code 19 in an image makes a ParameterDeviceTable, in both byte orders.
  for (int swap : {0, 1}) {
    // Saving and loading the descriptor yields a ParameterDeviceTable again, with the same
    // devices.
    Bytes image = SaveImage(desc, swap);
    ParameterDesc back;
    EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), swap));
    auto* loaded = dynamic_cast<ParameterDeviceTable*>(back.GetParameter());
    ASSERT_NE(nullptr, loaded);
    ExpectSameTable(*p.GetDeviceTable(), *loaded->GetDeviceTable(), "descriptor");
  }
  // A descriptor made from the type code, or from a null table parameter, also holds a
  // ParameterDeviceTable.
  ParameterDesc byCode(5, T("x"), PT_DEVICETABLE, 0);
  EXPECT_NE(nullptr, dynamic_cast<ParameterDeviceTable*>(byCode.GetParameter()));
  ParameterDesc fromNull(6, T("y"), static_cast<ParameterDeviceTable*>(nullptr), 0);
  EXPECT_NE(nullptr, dynamic_cast<ParameterDeviceTable*>(fromNull.GetParameter()));
}

// The selection is not part of any image: every copy a descriptor or a device makes of a
// device-table parameter starts at the first device, at any depth. Only the parameter's own
// copy constructor and assignment keep the index of the parameter copied.
TEST_F(ParameterDeviceTableThree, CopiesOfDescriptorsAndDevicesStartAtTheFirstDevice) {
  p.SetValue(T("2"));
  ParameterDesc desc(4, T("Devices"), &p, T("choice"));
  auto Index = [](ParameterDesc& d) { return std::string(d.GetParameter()->GetValueText()); };
  // The descriptor's own copy starts at 0, so its selection is set to 2 again before it is copied.
  desc.GetParameter()->SetValue(T("2"));
  ASSERT_EQ("2", Index(desc));

  std::unique_ptr<ParameterDesc> duplicate(desc.Duplicate());
  ParameterDesc constructed(desc);
  ParameterDesc assigned;
  assigned = desc;
  for (ParameterDesc* copy : {duplicate.get(), &constructed, &assigned}) {
    EXPECT_EQ("0", Index(*copy));
    EXPECT_EQ(
        3ul,
        dynamic_cast<ParameterDeviceTable*>(copy->GetParameter())->GetDeviceTable()->GetCount());
  }
  EXPECT_EQ("2", Index(desc)) << "the source keeps its selection";

  // A device carrying the descriptor, copied in every way a device is copied.
  DeviceDescription device = MakeDevice("Outer", "P", "I", 9);
  device.AddParameter(&desc);
  // AddParameter stores another copy of the descriptor, starting at 0, so the selection is set
  // again on the stored one.
  device.GetParameter(0)->GetParameter()->SetValue(T("2"));
  std::unique_ptr<DeviceDescription> deviceDuplicate(device.Duplicate());
  DeviceDescription deviceConstructed(device);
  DeviceDescription deviceAssigned;
  deviceAssigned = device;
  DeviceTable table;
  table.AddDevice(&device);
  ParameterDeviceTable outer;
  outer.AddDevice(&device);
  // outer stores its own copy of device, so the nested selection is set on that copy, while
  // outer's own index stays 0.
  outer.GetDevice(0)->GetParameter(0)->GetParameter()->SetValue(T("2"));
  outer.SetValue(T("0"));
  ParameterDeviceTable outerCopy(outer);
  struct Case {
    const char* name;
    DeviceDescription* copy;
  } cases[] = {{"device Duplicate", deviceDuplicate.get()},
               {"device copy constructor", &deviceConstructed},
               {"device assignment", &deviceAssigned},
               {"table AddDevice", table.GetDevice(0)},
               {"device-table parameter copy", outerCopy.GetDevice(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(nullptr, c.copy);
    ASSERT_EQ(1ul, c.copy->GetCount());
    EXPECT_EQ("0", Index(*c.copy->GetParameter(0)));
  }
  // The source device's nested parameter keeps index 2 after all these copies.
  EXPECT_EQ("2", Index(*device.GetParameter(0)));
}

}  // namespace
