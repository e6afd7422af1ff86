// CatalogLoadFuzz.cpp - libFuzzer target for the checked loading of stored catalogues.
//
// The first input byte picks the byte order (bit 0) and what to load (the rest, modulo the
// number of kinds): a device table, a parameter descriptor, a bare parameter, a device
// description, an enumeration, one of the three subranges, a device-table parameter or an
// enumeration entry. The rest of the input is the image, copied to an exact-size buffer so
// that AddressSanitizer sees any read past it.
//
// Whatever the bytes, a checked load must stay inside the image, and then:
// - when it accepts the image, GetSize() equals the bytes it consumed, Save gives back
//   exactly those bytes, the trusted Load of the same bytes consumes the same count, and a
//   copy (Duplicate, copy construction, assignment over other content or onto itself) saves
//   to the same bytes again;
// - when it refuses the image, the object saves exactly as a freshly made one;
// - loading into an object that already holds content of every kind gives the same result
//   as loading into a fresh one, and a refusal leaves none of the old content behind.
// A violation aborts, which libFuzzer reports as a crash with the input that caused it.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzRequire.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The image `object` saves now, checked against its own GetSize().
template <typename T>
Bytes SaveOf(T& object, int swap) {
  const unsigned long size = object.GetSize();
  // One spare byte with a known value catches a Save that writes past GetSize().
  Bytes saved(size + 1, 0xA5);
  unsigned char* end = object.Save(saved.data(), swap);
  Require(end == saved.data() + size);
  Require(saved[size] == 0xA5);
  saved.pop_back();
  return saved;
}

// The common oracle. `make` returns a fresh object, `copy` a heap copy of an object (both
// owned by the caller), `prefill` gives an object content of every kind the class holds, and
// `emptied` returns what a prefilled object must equal after a refused load.
template <typename T, typename MakeFn, typename CopyFn, typename FillFn, typename EmptiedFn>
void CheckKind(const Bytes& input, int swap, MakeFn make, CopyFn copy, FillFn prefill,
               EmptiedFn emptied) {
  Bytes image(input);
  unsigned char* begin = image.empty() ? 0 : image.data();
  const unsigned long length = static_cast<unsigned long>(image.size());

  T* object = make();
  unsigned char* end = object->LoadChecked(begin, length, swap);
  // The load never changes the bytes it reads.
  Require(image == input);

  // A load replaces everything an object held: into a filled object it gives what it gives
  // into a fresh one, and a refused load leaves nothing of the old content behind.
  T* filled = make();
  prefill(*filled);
  unsigned char* filledEnd = filled->LoadChecked(begin, length, swap);
  Require(filledEnd == end);
  if (end) {
    Require(SaveOf(*filled, swap) == SaveOf(*object, swap));
  } else {
    T* reference = emptied();
    Require(SaveOf(*filled, swap) == SaveOf(*reference, swap));
    delete reference;
  }
  delete filled;

  if (!end) {
    T* fresh = make();
    Require(SaveOf(*object, swap) == SaveOf(*fresh, swap));
    delete fresh;
    delete object;
    return;
  }
  Require(begin != 0 && end >= begin && end <= begin + length);
  const std::size_t consumed = static_cast<std::size_t>(end - begin);
  const Bytes read(image.begin(), image.begin() + consumed);
  Require(object->GetSize() == consumed);
  Require(SaveOf(*object, swap) == read);

  // An accepted image is well formed: the trusted Load reads exactly as far.
  T* trusted = make();
  Bytes again(read);
  Require(trusted->Load(again.empty() ? 0 : again.data(), swap) == again.data() + consumed);
  Require(SaveOf(*trusted, swap) == read);
  delete trusted;

  T* duplicate = copy(*object);
  Require(duplicate != 0);
  Require(SaveOf(*duplicate, swap) == read);
  delete duplicate;

  // Assignment over content of every kind, and onto itself, gives the same image.
  T* assigned = make();
  prefill(*assigned);
  *assigned = *object;
  Require(SaveOf(*assigned, swap) == read);
  T& self = *assigned;
  *assigned = self;
  Require(SaveOf(*assigned, swap) == read);
  delete assigned;

  // The other byte order writes an image of the same size that loads back the same.
  const Bytes other = SaveOf(*object, !swap);
  Require(other.size() == consumed);
  T* reread = make();
  Bytes otherImage(other);
  Require(reread->LoadChecked(otherImage.data(), static_cast<unsigned long>(otherImage.size()),
                              !swap) == otherImage.data() + otherImage.size());
  Require(SaveOf(*reread, swap) == read);
  delete reread;
  delete object;
}

char* Text(const char* text) { return const_cast<char*>(text); }

// A device with every field set and one descriptor of each parameter class.
void FillDevice(DeviceDescription& device) {
  device.SetName(Text("Pump"));
  device.SetProjectName(Text("Plant"));
  device.SetInstanceName(Text("A1"));
  device.SetInfoText(Text("info"));
  GUID guid;
  std::memset(&guid, 0x3C, sizeof guid);
  device.SetGUID(guid);
  device.SetFlags(0x81, 1);
  device.SetAddress(9);
  device.SetNumOfDWords(3);
  ParameterDesc text(1, Text("Label"), PT_STRING, Text("c"));
  text.GetParameter()->SetValue(Text("north"));
  device.AddParameter(&text);
  ParameterDesc range(2, Text("Level"), -5L, 5L, 0);
  device.AddParameter(&range);
  ParameterEnum mode;
  mode.AddValue(1, Text("Auto"));
  ParameterDesc modeDesc(3, Text("Mode"), &mode, 0);
  device.AddParameter(&modeDesc);
}

// A table holding a device, with its reserved word set (only an image can set it).
void FillTable(DeviceTable& table) {
  DeviceTable source;
  DeviceDescription device;
  FillDevice(device);
  source.AddDevice(&device);
  Bytes image(source.GetSize());
  source.Save(image.data(), 0);
  const std::int32_t reserved = 0x1234567;
  std::memcpy(image.data(), &reserved, 4);
  Require(table.LoadChecked(image.data(), static_cast<unsigned long>(image.size()), 0) != 0);
}

// Copy through the copy constructor, for classes without Duplicate.
template <typename T>
T* CopyConstruct(T& source) {
  return new T(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int swap = data[0] & 1;
  const int kind = (data[0] >> 1) % 10;
  const Bytes image(data + 1, data + size);

  switch (kind) {
    case 0:
      CheckKind<DeviceTable>(
          image, swap, [] { return new DeviceTable(); },
          [](DeviceTable& t) { return t.Duplicate(); }, [](DeviceTable& t) { FillTable(t); },
          [] { return new DeviceTable(); });
      break;
    case 1:
      CheckKind<ParameterDesc>(
          image, swap, [] { return new ParameterDesc(); },
          [](ParameterDesc& d) { return d.Duplicate(); },
          [](ParameterDesc& d) {
            ParameterDesc filled(4, Text("Ratio"), 0.5, 1.5, Text("c"));
            filled.GetParameter()->SetValue(Text("1"));
            d = filled;
          },
          [] { return new ParameterDesc(); });
      break;
    case 2:
      // A bare parameter: its class is fixed, its code comes from the image. A refused load
      // keeps the code it had.
      CheckKind<ParameterSimple>(
          image, swap, [] { return new ParameterSimple(PT_NONE); }, CopyConstruct<ParameterSimple>,
          [](ParameterSimple& p) {
            ParameterSimple filled(PT_STRING);
            filled.SetValue(Text("abc"));
            p = filled;
          },
          [] { return new ParameterSimple(PT_STRING); });
      break;
    case 3:
      CheckKind<DeviceDescription>(
          image, swap, [] { return new DeviceDescription(); },
          [](DeviceDescription& d) { return d.Duplicate(); },
          [](DeviceDescription& d) { FillDevice(d); }, [] { return new DeviceDescription(); });
      break;
    case 4:
      CheckKind<ParameterEnum>(
          image, swap, [] { return new ParameterEnum(); },
          [](ParameterEnum& e) { return e.Duplicate(); },
          [](ParameterEnum& e) {
            e.AddValue(4, Text("Four"));
            e.AddValue(5, 0);
            e.Last();
          },
          [] { return new ParameterEnum(); });
      break;
    case 5:
      CheckKind<ParameterSubRange>(
          image, swap, [] { return new ParameterSubRange(); }, CopyConstruct<ParameterSubRange>,
          [](ParameterSubRange& p) {
            p.Set(-3, 3);
            p.Last();
          },
          [] { return new ParameterSubRange(); });
      break;
    case 6:
      CheckKind<ParameterSubRangeReal>(
          image, swap, [] { return new ParameterSubRangeReal(); },
          CopyConstruct<ParameterSubRangeReal>,
          [](ParameterSubRangeReal& p) {
            p.Set(-1.5f, 2.5f);
            p.SetValue(Text("2"));
          },
          [] { return new ParameterSubRangeReal(); });
      break;
    case 7:
      CheckKind<ParameterSubRangeLReal>(
          image, swap, [] { return new ParameterSubRangeLReal(); },
          CopyConstruct<ParameterSubRangeLReal>,
          [](ParameterSubRangeLReal& p) {
            p.Set(-1.5, 2.5);
            p.SetValue(Text("2"));
          },
          [] { return new ParameterSubRangeLReal(); });
      break;
    case 8:
      CheckKind<ParameterDeviceTable>(
          image, swap, [] { return new ParameterDeviceTable(); },
          CopyConstruct<ParameterDeviceTable>,
          [](ParameterDeviceTable& p) {
            DeviceDescription device;
            FillDevice(device);
            p.AddDevice(&device);
            p.Inc(1);
          },
          [] { return new ParameterDeviceTable(); });
      break;
    default:
      CheckKind<EnumVal>(
          image, swap, [] { return new EnumVal(); }, CopyConstruct<EnumVal>,
          [](EnumVal& e) { e.Set(5, Text("five")); }, [] { return new EnumVal(); });
      break;
  }
  return 0;
}
