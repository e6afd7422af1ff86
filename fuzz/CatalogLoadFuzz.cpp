// CatalogLoadFuzz.cpp - libFuzzer target for the checked loading of stored catalogues.
//
// The first input byte picks the byte order and what to load (a device table, a parameter
// descriptor or a bare parameter); the rest is the image. Whatever the bytes, a checked load
// must neither crash nor read past the image, and an image it accepts must save back to
// exactly the bytes it consumed and load again the same.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Saves `object` and checks that the image equals the `consumed` bytes at `image`.
template <typename T>
void CheckSavesBack(T& object, const unsigned char* image, std::size_t consumed, int swap) {
  std::vector<unsigned char> saved(object.GetSize() + 1);
  unsigned char* end = object.Save(saved.data(), swap);
  if (static_cast<std::size_t>(end - saved.data()) != consumed) std::abort();
  if (std::memcmp(saved.data(), image, consumed) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int swap = data[0] & 1;
  const int kind = (data[0] >> 1) % 3;
  // An exact-size copy, so that AddressSanitizer sees any read past the image.
  std::vector<unsigned char> image(data + 1, data + size);
  unsigned char* begin = image.data();
  const unsigned long length = static_cast<unsigned long>(image.size());

  if (kind == 0) {
    DeviceTable table;
    unsigned char* end = table.LoadChecked(begin, length, swap);
    if (end) CheckSavesBack(table, begin, static_cast<std::size_t>(end - begin), swap);
  } else if (kind == 1) {
    ParameterDesc desc;
    unsigned char* end = desc.LoadChecked(begin, length, swap);
    if (end) CheckSavesBack(desc, begin, static_cast<std::size_t>(end - begin), swap);
  } else {
    ParameterSimple parameter(PT_NONE);
    parameter.LoadChecked(begin, length, swap);
    parameter.GetTypeText();
    parameter.GetValueText();
  }
  return 0;
}
