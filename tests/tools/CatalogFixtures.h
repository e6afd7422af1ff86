// CatalogFixtures.h - catalogues for the korutil tests, made with the library itself.
#ifndef KORUTIL_TESTS_TOOLS_CATALOGFIXTURES_H
#define KORUTIL_TESTS_TOOLS_CATALOGFIXTURES_H

#include <korutil/KorUtil.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loads an exact value into a parameter through its own image: type code and value bytes.
inline void LoadExact(Parameter* p, ParameterType code, const void* value, size_t width) {
  std::vector<unsigned char> image(4 + width);
  const int32_t c = code;
  std::memcpy(image.data(), &c, 4);
  std::memcpy(image.data() + 4, value, width);
  p->Parameter::Load(image.data(), 0);
}

// Sets a reserved word, which only images carry: save, patch, load.
template <typename Object>
void PatchReserved(Object& object, size_t offset, uint32_t word) {
  std::vector<unsigned char> image(object.GetSize());
  object.Save(image.data(), 0);
  std::memcpy(image.data() + offset, &word, 4);
  object.Load(image.data(), 0);
}

inline void AddSimple(DeviceDescription& device, long id, const char* name, ParameterType type,
                      const char* value) {
  ParameterDesc desc(id, const_cast<char*>(name), type, const_cast<char*>("comment"));
  if (value) desc.GetParameter()->SetValue(const_cast<char*>(value));
  device.AddParameter(&desc);
}

// A table holding every parameter type, odd values included (a BOOL byte of 2, a NaN with a
// payload, -0.0, infinite bounds, single-byte texts above 0x7F and control characters, an
// unknown type code, enumeration values no entry has), reserved words, and device tables
// nested two levels deep.
inline void MakeEveryTypeCatalog(DeviceTable& table) {
  DeviceDescription device(const_cast<char*>("Everything"), const_cast<char*>("Plant\xC4"),
                           const_cast<char*>("E-1"));
  device.SetInfoText(const_cast<char*>("line one\r\nline two\tend"));
  GUID guid = {0x1A2B3C4Du, 0x5E6F, 0x7081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};
  device.SetGUID(guid);
  device.SetFlags(0x80000005u, 1);
  device.SetAddress(0xFFFFFFFFu);
  device.SetNumOfDWords(12);

  AddSimple(device, 0, "none", PT_NONE, nullptr);
  {
    ParameterDesc desc(1, const_cast<char*>("bool2"), PT_BOOL, nullptr);
    const unsigned char two = 2;
    LoadExact(desc.GetParameter(), PT_BOOL, &two, 1);
    device.AddParameter(&desc);
  }
  AddSimple(device, 2, "sint", PT_SINT, "-100");
  AddSimple(device, 3, "int", PT_INT, "-30000");
  AddSimple(device, 4, "dint", PT_DINT, "-2000000000");
  AddSimple(device, 5, "byte", PT_BYTE, "16#AB");
  AddSimple(device, 6, "word", PT_WORD, "16#BEEF");
  AddSimple(device, 7, "dword", PT_DWORD, "16#DEADBEEF");
  AddSimple(device, 8, "real", PT_REAL, "0.1");
  {
    ParameterDesc desc(8, const_cast<char*>("realNaN"), PT_REAL, nullptr);
    const uint32_t nan = 0x7FC00123u;
    LoadExact(desc.GetParameter(), PT_REAL, &nan, 4);
    device.AddParameter(&desc);
  }
  {
    ParameterDesc desc(8, const_cast<char*>("realMax"), PT_REAL, nullptr);
    const uint32_t max = 0x7F7FFFFFu;  // the largest float
    LoadExact(desc.GetParameter(), PT_REAL, &max, 4);
    device.AddParameter(&desc);
  }
  AddSimple(device, 9, "lreal", PT_LREAL, "0.3333333333333333");
  {
    ParameterDesc desc(9, const_cast<char*>("lrealNegZero"), PT_LREAL, nullptr);
    const double negativeZero = -0.0;
    LoadExact(desc.GetParameter(), PT_LREAL, &negativeZero, 8);
    device.AddParameter(&desc);
  }
  AddSimple(device, 10, "string", PT_STRING,
            "Gr\xFC\xDF"
            "e\t\"quoted\" \\");
  AddSimple(device, 10, "stringNone", PT_STRING, nullptr);
  AddSimple(device, 11, "time", PT_TIME, "1500ms");
  {
    ParameterDesc desc(12, const_cast<char*>("subrange"), -5L, 5L, nullptr);
    desc.GetParameter()->SetValue(const_cast<char*>("3"));
    device.AddParameter(&desc);
  }
  {
    ParameterDesc desc(13, const_cast<char*>("subrangeReal"), 0.5f, 100.0f, nullptr);
    desc.GetParameter()->SetValue(const_cast<char*>("3.25"));
    device.AddParameter(&desc);
  }
  {
    const double inf = 1e308 * 10;
    ParameterDesc desc(14, const_cast<char*>("subrangeLReal"), -inf, 3.141592653589793, nullptr);
    desc.GetParameter()->SetValue(const_cast<char*>("2.718281828459045"));
    device.AddParameter(&desc);
  }
  {
    ParameterEnum list;
    list.AddValue(1, const_cast<char*>("One"));
    list.AddValue(2, nullptr);
    list.AddValue(1, const_cast<char*>("one again"));
    const int32_t seven = 7;  // no entry has it
    LoadExact(&list, PT_ENUM, &seven, 4);
    ParameterDesc desc(15, const_cast<char*>("enum"), &list, nullptr);
    device.AddParameter(&desc);
  }
  AddSimple(device, 16, "usint", PT_USINT, "200");
  AddSimple(device, 17, "uint", PT_UINT, "60000");
  AddSimple(device, 18, "udint", PT_UDINT, "4000000000");
  {
    // Two levels of nesting; the inner table carries a reserved word.
    DeviceDescription leaf(const_cast<char*>("Leaf"));
    AddSimple(leaf, 1, "level", PT_DINT, "2");
    ParameterDeviceTable inner;
    inner.AddDevice(&leaf);
    PatchReserved(*inner.GetDeviceTable(), 0, 0x01020304u);

    DeviceDescription middle(const_cast<char*>("Middle"), nullptr, const_cast<char*>("M"));
    AddSimple(middle, 1, "level", PT_DINT, "1");
    ParameterDesc innerDesc(2, const_cast<char*>("inner"), &inner, nullptr);
    middle.AddParameter(&innerDesc);

    ParameterDeviceTable outer;
    outer.AddDevice(&middle);
    outer.AddDevice(&leaf);
    ParameterDesc desc(19, const_cast<char*>("table"), &outer, nullptr);
    device.AddParameter(&desc);
  }
  AddSimple(device, 25, "unknownCode", static_cast<ParameterType>(25), nullptr);
  PatchReserved(device, 4, 0xCAFEF00Du);

  table.AddDevice(&device);
  DeviceDescription empty;  // no names, no GUID, no parameters
  table.AddDevice(&empty);
  PatchReserved(table, 0, 0x11223344u);
}

// The pump of the README: a subrange, an enumeration and a nested table of one valve.
inline void MakePumpCatalog(DeviceTable& table) {
  DeviceDescription pump(const_cast<char*>("Pump"), const_cast<char*>("Plant1"),
                         const_cast<char*>("P-101"));
  pump.SetInfoText(const_cast<char*>("feed pump"));
  GUID guid = {0x1A2B3C4Du, 0x5E6F, 0x7081, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};
  pump.SetGUID(guid);
  pump.SetFlags(5, 1);
  pump.SetAddress(12);
  pump.SetNumOfDWords(4);
  ParameterDesc speed(1, const_cast<char*>("Speed"), 0L, 3000L, const_cast<char*>("rpm"));
  speed.GetParameter()->SetValue(const_cast<char*>("1500"));
  pump.AddParameter(&speed);
  ParameterEnum modes;
  modes.AddValue(0, const_cast<char*>("Off"));
  modes.AddValue(1, const_cast<char*>("Auto"));
  ParameterDesc mode(2, const_cast<char*>("Mode"), &modes, nullptr);
  pump.AddParameter(&mode);
  AddSimple(pump, 3, "Level", PT_SINT, "10");
  DeviceDescription valve(const_cast<char*>("Valve"), const_cast<char*>("Plant1"),
                          const_cast<char*>("V-7"));
  AddSimple(valve, 1, "Open", PT_BOOL, "true");
  ParameterDeviceTable valves;
  valves.AddDevice(&valve);
  ParameterDesc nested(4, const_cast<char*>("Valves"), &valves, nullptr);
  pump.AddParameter(&nested);
  table.AddDevice(&pump);

  // A second pump of another project, found only with --project.
  DeviceDescription other(const_cast<char*>("Pump"), const_cast<char*>("Plant2"),
                          const_cast<char*>("P-201"));
  AddSimple(other, 1, "Speed", PT_DINT, "99");
  table.AddDevice(&other);
}

// The table's image in the stored form: swapped, and scrambled by a file device with
// encoding on.
inline bool StoreCatalog(const std::string& path, DeviceTable& table, bool swap, bool encoded) {
  std::vector<unsigned char> image(table.GetSize());
  table.Save(image.data(), swap ? 1 : 0);
  KorFileSerDev file(const_cast<char*>(path.c_str()), SDMODE_CREATE);
  file.SetEncoding(encoded ? 1 : 0);
  file.PutBlock(reinterpret_cast<char*>(image.data()), static_cast<long>(image.size()));
  return file.GetStatus() == SDERR_OK;
}

#endif
