// DeviceTestSupport.h - catalogue builders, raw image writers and deep comparisons shared
// by the device tests.
#ifndef KORUTIL_TESTS_DEVICE_DEVICETESTSUPPORT_H
#define KORUTIL_TESTS_DEVICE_DEVICETESTSUPPORT_H

#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/ImageBytes.h"

inline GUID MakeGuid(unsigned seed) {
  GUID g;
  g.Data1 = 0x11223344u + seed;
  g.Data2 = static_cast<unsigned short>(0x5566 + seed);
  g.Data3 = static_cast<unsigned short>(0x7788 + seed);
  const unsigned char tail[8] = {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};
  std::memcpy(g.Data4, tail, 8);
  g.Data4[7] = static_cast<unsigned char>(seed);
  return g;
}

// A device with names, info text, GUID, numbers and no descriptors.
inline DeviceDescription MakeDevice(const char* name, const char* project, const char* instance,
                                    unsigned guidSeed) {
  DeviceDescription d(T(name), T(project), T(instance));
  d.SetInfoText(T((std::string("info of ") + name).c_str()));
  GUID g = MakeGuid(guidSeed);
  d.SetGUID(g);
  d.SetFlags(0x80000005ul, 1);
  d.SetAddress(0x0A0B0C00ul + guidSeed);
  d.SetNumOfDWords(3 + guidSeed);
  return d;
}

// A catalogue three tables deep: a plant whose pump carries every kind of parameter and a
// table of sensors, one of which carries a table of probes.
inline DeviceTable MakeNestedCatalogue() {
  DeviceDescription probe = MakeDevice("Probe", "Plant", "P-1", 30);
  ParameterDesc lreal(1, T("Offset"), PT_LREAL, T("mm"));
  lreal.GetParameter()->SetValue(T("-0.125"));
  probe.AddParameter(&lreal);

  ParameterDeviceTable probes;
  probes.AddDevice(&probe);
  probe.SetInstanceName(T("P-2"));
  probes.AddDevice(&probe);

  DeviceDescription sensor = MakeDevice("Sensor", "Plant", "S-1", 20);
  ParameterDesc enabled(1, T("Enabled"), PT_BOOL, 0);
  enabled.GetParameter()->SetValue(T("TRUE"));
  sensor.AddParameter(&enabled);
  ParameterDesc probeList(2, T("Probes"), &probes, T("mounted probes"));
  sensor.AddParameter(&probeList);

  ParameterDeviceTable sensors;
  sensors.AddDevice(&sensor);
  DeviceDescription plainSensor = MakeDevice("Sensor", "Plant", "S-2", 21);
  sensors.AddDevice(&plainSensor);

  DeviceDescription pump = MakeDevice("Pump", "Plant", "A", 10);
  ParameterDesc speed(1, T("Speed"), PT_DINT, T("rpm"));
  speed.GetParameter()->SetValue(T("1500"));
  pump.AddParameter(&speed);
  ParameterDesc gain(2, T("Gain"), PT_REAL, 0);
  gain.GetParameter()->SetValue(T("0.5"));
  pump.AddParameter(&gain);
  ParameterDesc tag(3, T("Tag"), PT_STRING, 0);
  tag.GetParameter()->SetValue(T("north"));
  pump.AddParameter(&tag);
  ParameterDesc level(4, T("Level"), 0L, 100L, T("%"));
  level.GetParameter()->SetValue(T("42"));
  pump.AddParameter(&level);
  ParameterEnum modes;
  modes.AddValue(1, T("Off"));
  modes.AddValue(2, T("On"));
  modes.SetValue(T("on"));
  ParameterDesc mode(5, T("Mode"), &modes, 0);
  pump.AddParameter(&mode);
  ParameterDesc sensorList(6, T("Sensors"), &sensors, 0);
  pump.AddParameter(&sensorList);

  DeviceTable plant;
  plant.AddDevice(&pump);
  DeviceDescription valve = MakeDevice("Valve", "Plant", "B", 11);
  ParameterDesc time(1, T("Stroke"), PT_TIME, 0);
  time.GetParameter()->SetValue(T("2500"));
  valve.AddParameter(&time);
  plant.AddDevice(&valve);
  return plant;
}

// The device-table parameter of the named descriptor of a device, or null.
inline ParameterDeviceTable* TableParam(DeviceDescription& device, const char* name) {
  ParameterDesc* desc = device.GetParameterByName(const_cast<char*>(name), PT_DEVICETABLE);
  return desc ? dynamic_cast<ParameterDeviceTable*>(desc->GetParameter()) : nullptr;
}

void ExpectSameTable(DeviceTable& expected, DeviceTable& actual, const std::string& where);

// Every field of two descriptions, and of the tables their parameters hold, down to the
// innermost level.
inline void ExpectSameDevice(DeviceDescription& e, DeviceDescription& a, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_STREQ(e.GetName(), a.GetName());
  EXPECT_STREQ(e.GetProjectName(), a.GetProjectName());
  EXPECT_STREQ(e.GetInstanceName(), a.GetInstanceName());
  EXPECT_STREQ(e.GetInfoText(), a.GetInfoText());
  EXPECT_EQ(0, std::memcmp(&e.GetGUID(), &a.GetGUID(), sizeof(GUID)));
  EXPECT_EQ(e.GetFlags(), a.GetFlags());
  EXPECT_EQ(e.GetAddress(), a.GetAddress());
  EXPECT_EQ(e.GetNumOfDWords(), a.GetNumOfDWords());
  EXPECT_TRUE(e == a);
  ASSERT_EQ(e.GetCount(), a.GetCount());
  for (unsigned long i = 0; i < e.GetCount(); ++i) {
    ParameterDesc* pe = e.GetParameter(i);
    ParameterDesc* pa = a.GetParameter(i);
    const std::string at = where + "/" + pe->GetName();
    SCOPED_TRACE(at);
    EXPECT_EQ(pe->GetId(), pa->GetId());
    EXPECT_STREQ(pe->GetName(), pa->GetName());
    EXPECT_STREQ(pe->GetComment(), pa->GetComment());
    ASSERT_EQ(pe->GetType(), pa->GetType());
    EXPECT_STREQ(pe->GetParameter()->GetTypeText(), pa->GetParameter()->GetTypeText());
    std::string valueText = pe->GetParameter()->GetValueText();
    EXPECT_EQ(valueText, pa->GetParameter()->GetValueText());
    ParameterDeviceTable* te = dynamic_cast<ParameterDeviceTable*>(pe->GetParameter());
    ParameterDeviceTable* ta = dynamic_cast<ParameterDeviceTable*>(pa->GetParameter());
    ASSERT_EQ(te != nullptr, ta != nullptr);
    if (te) ExpectSameTable(*te->GetDeviceTable(), *ta->GetDeviceTable(), at);
  }
}

inline void ExpectSameTable(DeviceTable& expected, DeviceTable& actual, const std::string& where) {
  ASSERT_EQ(expected.GetCount(), actual.GetCount()) << where;
  for (unsigned long i = 0; i < expected.GetCount(); ++i)
    ExpectSameDevice(
        *expected.GetDevice(i), *actual.GetDevice(i),
        where + "/" + expected.GetDevice(i)->GetName() + "[" + std::to_string(i) + "]");
}

// Writes raw image fields in either byte order, for images the library would never write.
class RawImage {
public:
  explicit RawImage(int swap = 0) : m_swap(swap) {}
  RawImage& U32(std::uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    if (m_swap) std::reverse(b, b + 4);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  RawImage& Text(const char* t) {
    bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
    return *this;
  }
  RawImage& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A description with no texts, zero fields and `count` descriptors still to follow.
  RawImage& DeviceHead(std::uint32_t size, std::uint32_t count) {
    U32(size).U32(0);
    for (int i = 0; i < 4; ++i) U32(0);  // the GUID
    U32(0).U32(0).U32(0);
    bytes.insert(bytes.end(), 4, 0);  // four empty texts
    return U32(count);
  }
  Bytes bytes;

private:
  int m_swap;
};

// The image of device tables nested `levels` deep: each table holds one device whose one
// descriptor is a device-table parameter holding the next table; the innermost is empty.
inline Bytes NestedTablesImage(unsigned levels, int swap) {
  // Sizes from the inside out: table 8 + device; device 44 + descriptor; descriptor 14 + table.
  std::vector<std::uint32_t> table(levels + 1);
  table[0] = 8;
  for (unsigned k = 1; k <= levels; ++k) table[k] = 8 + 44 + 14 + table[k - 1];
  RawImage image(swap);
  for (unsigned k = levels; k >= 1; --k) {
    const std::uint32_t desc = 14 + table[k - 1];
    image.U32(0).U32(1);                       // table: reserved, one device
    image.DeviceHead(44 + desc, 1);            // the device with one descriptor
    image.U32(desc).U32(1).Text("").Text("");  // descriptor: size, id, name, comment
    image.U32(PT_DEVICETABLE);
  }
  image.U32(0).U32(0);  // the innermost, empty table
  return image.bytes;
}

#endif
