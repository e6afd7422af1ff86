// DeviceCatalogueImageTest.cpp - nested catalogues through their images: round trips in both
// byte orders, and checked loading of truncated, hostile and deeply nested images.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "device/DeviceTestSupport.h"
#include "support/HeapProbe.h"

namespace {

// A heap copy of exactly `length` bytes of `image`, so that any read past them is caught.
std::unique_ptr<unsigned char[]> Exact(const Bytes& image, size_t length) {
  // A zero length still allocates one byte so the pointer is not null, while the loader is told
  // the length is 0 and so is allowed to read none of it.
  std::unique_ptr<unsigned char[]> copy(new unsigned char[length ? length : 1]);
  // Only the first `length` bytes are copied. In a prefix test this can cut a field in half:
  // length 5 keeps the whole first word and one byte of the second.
  std::copy(image.begin(), image.begin() + static_cast<long>(length), copy.get());
  return copy;
}

// The catalogue's innermost device, reached through two levels of device-table parameters.
DeviceDescription* Innermost(DeviceTable& plant) {
  // Name lookups ignore case, so "sensors" here and "Sensors" in the prefix test find the same
  // descriptor. PT_NONE means any type. Each value object is cast down to reach the nested table.
  auto* sensors = dynamic_cast<ParameterDeviceTable*>(
      plant.GetDevice(0)->GetParameterByName(T("sensors"), PT_NONE)->GetParameter());
  auto* probes = dynamic_cast<ParameterDeviceTable*>(
      sensors->GetDevice(0)->GetParameterByType(PT_DEVICETABLE, 0)->GetParameter());
  // This is the second probe of the first sensor, whose instance name the round-trip test expects
  // to be "P-2".
  return probes->GetDevice(1);
}

TEST(DeviceCatalogue, NestedRoundTripInBothByteOrders) {
  DeviceTable plant = MakeNestedCatalogue();
  ASSERT_STREQ("P-2", Innermost(plant)->GetInstanceName());
  const Bytes plain = SaveImage(plant, 0);
  const Bytes swapped = SaveImage(plant, 1);
  // If the swap flag did not change the bytes, the two-order loop below would test one order
  // twice.
  EXPECT_NE(plain, swapped);
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    Bytes image = swap ? swapped : plain;
    DeviceTable trusted, checked;
    // Both loaders return the first byte after what they consumed. Getting exactly the image end
    // means every byte was used and none beyond. The trusted Load takes no length.
    EXPECT_EQ(image.data() + image.size(), trusted.Load(image.data(), swap));
    EXPECT_EQ(image.data() + image.size(), checked.LoadChecked(image.data(), image.size(), swap));
    for (DeviceTable* back : {&trusted, &checked}) {
      ExpectSameTable(plant, *back, "plant");
      EXPECT_STREQ("-0.125", Innermost(*back)->GetParameter(0)->GetParameter()->GetValueText());
      // Saving the loaded table with the same flag must give the image back byte for byte,
      // including the reserved words.
      EXPECT_EQ(image, SaveImage(*back, swap));
    }
  }
  // An image read with the other swap flag is refused, not misread.
  Bytes image = plain;
  DeviceTable wrong;
  // Read reversed, the device count 2 becomes 0x02000000, far more devices than the bytes can
  // hold, so the checked load returns null.
  EXPECT_EQ(nullptr, wrong.LoadChecked(image.data(), image.size(), 1));
}

TEST(DeviceCatalogue, CheckedLoadStopsAtTheImageEnd) {
  DeviceTable plant = MakeNestedCatalogue();
  Bytes image = SaveImage(plant, 0);
  const size_t size = image.size();
  image.insert(image.end(), {1, 2, 3, 4, 5});  // whatever follows the image stays unread
  DeviceTable back;
  // The result points at the first appended byte, not at the end of the buffer.
  EXPECT_EQ(image.data() + size, back.LoadChecked(image.data(), image.size()));
  // The catalogue has two top-level devices, and nothing from the appended tail became a third.
  EXPECT_EQ(2ul, back.GetCount());
}

// Every prefix of a valid image is refused without reading past it, for each storable class
// of the catalogue, and the object is left empty.
TEST(DeviceCatalogue, CheckedLoadRefusesEveryTruncatedPrefix) {
  DeviceTable plant = MakeNestedCatalogue();
  ParameterDesc* sensorsDesc = plant.GetDevice(0)->GetParameterByName(T("Sensors"), PT_NONE);
  auto* sensors = dynamic_cast<ParameterDeviceTable*>(sensorsDesc->GetParameter());
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    const Bytes tableImage = SaveImage(plant, swap);
    const Bytes deviceImage = SaveImage(*plant.GetDevice(0), swap);
    const Bytes paramImage = SaveImage(*sensors, swap);
    const Bytes descImage = SaveImage(*sensorsDesc, swap);
    // Every length from 0 up to one byte short is tried, so each field boundary and each cut
    // inside a field is hit.
    for (size_t length = 0; length < tableImage.size(); ++length) {
      auto bytes = Exact(tableImage, length);
      // The table starts full, so a count of 0 afterwards shows the refused load emptied it
      // instead of leaving a partly built catalogue.
      DeviceTable table = MakeNestedCatalogue();
      ASSERT_EQ(nullptr, table.LoadChecked(bytes.get(), length, swap)) << length;
      ASSERT_EQ(0ul, table.GetCount());
    }
    for (size_t length = 0; length < deviceImage.size(); ++length) {
      auto bytes = Exact(deviceImage, length);
      DeviceDescription device = *plant.GetDevice(0);
      ASSERT_EQ(nullptr, device.LoadChecked(bytes.get(), length, swap)) << length;
      ASSERT_EQ(0ul, device.GetCount());
      // The GUID flag is reset as well, so a refused device keeps none of its earlier identity.
      ASSERT_EQ(0, device.HasGUID());
    }
    for (size_t length = 0; length < paramImage.size(); ++length) {
      auto bytes = Exact(paramImage, length);
      ParameterDeviceTable param(*sensors);
      // Inc(1) moves the copy's value away from where it started, so the "0" checked below shows
      // that the refused load reset the value.
      param.Inc(1);
      ASSERT_EQ(nullptr, param.LoadChecked(bytes.get(), length, swap)) << length;
      ASSERT_EQ(0ul, param.GetDeviceTable()->GetCount());
      ASSERT_STREQ("0", param.GetValueText());
    }
    for (size_t length = 0; length < descImage.size(); ++length) {
      auto bytes = Exact(descImage, length);
      ParameterDesc desc(*sensorsDesc);
      ASSERT_EQ(nullptr, desc.LoadChecked(bytes.get(), length, swap)) << length;
      // A refused descriptor falls back to PT_NONE rather than keeping the type it was copied
      // with.
      ASSERT_EQ(PT_NONE, desc.GetType());
    }
    // The whole images load.
    DeviceDescription device;
    // Full loads also use exact-size copies, so the end pointer must land exactly on the
    // allocation's end.
    auto bytes = Exact(deviceImage, deviceImage.size());
    EXPECT_EQ(bytes.get() + deviceImage.size(),
              device.LoadChecked(bytes.get(), deviceImage.size(), swap));
    ParameterDeviceTable param;
    bytes = Exact(paramImage, paramImage.size());
    EXPECT_EQ(bytes.get() + paramImage.size(),
              param.LoadChecked(bytes.get(), paramImage.size(), swap));
    EXPECT_TRUE(param == *sensors);
  }
}

TEST(DeviceCatalogue, CheckedLoadRefusesHostileImages) {
  const Bytes device = SaveImage(*MakeNestedCatalogue().GetDevice(1), 0);  // Valve, one TIME
  const std::uint32_t size = static_cast<std::uint32_t>(device.size());
  const std::uint32_t descSize =
      static_cast<std::uint32_t>(MakeNestedCatalogue().GetDevice(1)->GetParameter(0)->GetSize());
  auto withSize = [&](std::uint32_t stated, std::initializer_list<unsigned char> tail) {
    // Builds a one-device table image: reserved word 0, count 1, and the stated device size in
    // place of the device's own first word. The device's remaining bytes and the tail follow.
    Bytes image = RawImage().U32(0).U32(1).U32(stated).bytes;
    image.insert(image.end(), device.begin() + 4, device.end());
    image.insert(image.end(), tail);
    return image;
  };
  // When the stated size equals the real one, this is the saved table image unchanged.
  Bytes valid = withSize(size, {});
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {
      {"count far beyond the bytes", RawImage().U32(0).U32(0xFFFFFFFFu).bytes},
      {"count one beyond",
       RawImage().U32(0).U32(2).Raw(Bytes(valid.begin() + 8, valid.end())).bytes},
      {"device size 0", withSize(0, {})},
      {"device size below the fixed part", withSize(43, {})},
      {"device size one too large", withSize(size + 1, {0})},
      {"device size one too small", withSize(size - 1, {})},
      {"device size far too large", withSize(0xFFFFFFF0u, {})},
      {"descriptor count far beyond the bytes",
       RawImage().U32(0).U32(1).DeviceHead(44, 0x7FFFFFFFu).bytes},
      {"descriptor size lies",
       [&] {
         Bytes image = valid;
         // Offset 8 skips the table's reserved word and count. The descriptor begins descSize
         // bytes before the device's end, and its first word is its own size (0x13 = 19 in the
         // sample descriptor). With swap 0, flipping bit 0 makes it off by one.
         image[8 + size - descSize] ^= 1;  // the low byte of the descriptor's size field
         return image;
       }()},
      {"text without its zero byte", RawImage()
                                         .U32(0)
                                         .U32(1)
                                         .U32(44)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .U32(0)
                                         .Raw(Bytes(8, 'x'))
                                         .bytes},
  };
  DeviceTable table;
  Bytes good = valid;
  // A non-zero reserved word in the last good load shows whether a refused load resets it to 0 or
  // leaves it behind.
  good[0] = 0x77;  // a reserved word that a refused load must not leave behind
  ASSERT_NE(nullptr, table.LoadChecked(good.data(), good.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = Exact(c.image, c.image.size());
    // Reloading before each case means the table is full when the hostile image arrives, so its
    // emptiness afterwards comes from the refusal.
    table.LoadChecked(good.data(), good.size());
    EXPECT_EQ(nullptr, table.LoadChecked(bytes.get(), c.image.size()));
    // An empty table saves as 8 zero bytes: the reserved word and a count of 0.
    EXPECT_EQ(Bytes(8, 0), SaveImage(table, 0));  // empty, reserved word 0
  }
  // A device-table parameter only accepts its own type code.
  ParameterDeviceTable param;
  // The image's first word is the type code. PT_DINT is refused, and the parameter keeps
  // PT_DEVICETABLE.
  Bytes dint = RawImage().U32(PT_DINT).U32(0).U32(0).U32(0).bytes;
  EXPECT_EQ(nullptr, param.LoadChecked(dint.data(), dint.size()));
  EXPECT_EQ(PT_DEVICETABLE, param.GetType());
}

TEST(DeviceCatalogue, NestingDepthIsLimitedTo32Tables) {
  struct Case {
    unsigned levels;  // device tables below the outer one
    bool accepted;
  } cases[] = {{0, true}, {31, true}, {32, false}, {5000, false}};
  for (const Case& c : cases) {
    for (int swap : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.levels) + " swap " + std::to_string(swap));
      const Bytes image = NestedTablesImage(c.levels, swap);
      auto bytes = Exact(image, image.size());
      DeviceTable table;
      unsigned char* end = table.LoadChecked(bytes.get(), image.size(), swap);
      EXPECT_EQ(c.accepted, end == bytes.get() + image.size());
      if (c.accepted) {
        EXPECT_EQ(image, SaveImage(table, swap));
      } else {
        EXPECT_EQ(nullptr, end);
        EXPECT_EQ(0ul, table.GetCount());
      }
    }
  }
  // The same limit holds when the image starts at a device or at a descriptor.
  Bytes deep = NestedTablesImage(40, 0);
  DeviceDescription device;
  // Skipping 8 bytes, the table's reserved word and count, starts the load at the first device.
  EXPECT_EQ(nullptr, device.LoadChecked(deep.data() + 8, deep.size() - 8));
  ParameterDesc desc;
  // The further 44 bytes, the size of an empty device's own fields, start the load at that
  // device's first descriptor. The nesting below it still exceeds the limit.
  EXPECT_EQ(nullptr, desc.LoadChecked(deep.data() + 8 + 44, deep.size() - 8 - 44));
}

TEST(DeviceCatalogue, WithoutMemoryNothingIsAddedAndLoadsFail) {
  DeviceTable plant = MakeNestedCatalogue();
  Bytes image = SaveImage(plant, 0);
  DeviceDescription pump = *plant.GetDevice(0);
  HeapProbe heap;
  // From here every allocation fails. AddDevice reports a count of 0 and adds nothing.
  HeapProbe::failAll() = true;
  DeviceTable table;
  EXPECT_EQ(0ul, table.AddDevice(&pump));
  EXPECT_EQ(0ul, table.GetCount());
  EXPECT_EQ(nullptr, table.Load(image.data()));
  EXPECT_EQ(nullptr, table.LoadChecked(image.data(), image.size()));
  EXPECT_EQ(0ul, table.GetCount());
  HeapProbe::failAll() = false;
  // Once allocations work again, the same table loads the whole image, so the failed attempts left
  // it usable.
  EXPECT_EQ(image.data() + image.size(), table.LoadChecked(image.data(), image.size()));
}

}  // namespace
