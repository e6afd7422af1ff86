// ImageFault.cpp - where inside a device's image a checked load goes wrong, field by field.
#include "tools/ImageFault.h"

#include "tools/CodePage.h"

#include <korutil/Parameter.h>

#include <cstdint>
#include <cstring>

#include "param/ParamTypes.h"

namespace {

// A bounded reader of image fields: nothing is read at or past `end`.
struct Fields {
  // The start of the image. `at` and `end` are offsets from it, and `end` narrows from the file to
  // a device and then to a parameter.
  const unsigned char* image;
  std::size_t at;
  std::size_t end;
  // Set for big-endian words: bytes 00 00 00 2C read as 44 with swap, and as 0x2C000000 without
  // it.
  bool swap;

  // Gives zero instead of wrapping when `at` has passed `end`.
  std::size_t Left() const { return at < end ? end - at : 0; }
  bool Word(std::uint32_t* value) {
    if (Left() < 4) return false;
    const unsigned char* b = image + at;
    *value = swap ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                     std::uint32_t{b[2]} << 8 | b[3])
                  : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                     std::uint32_t{b[1]} << 8 | b[0]);
    at += 4;
    return true;
  }
  bool Skip(std::size_t bytes) {
    if (Left() < bytes) return false;
    at += bytes;
    return true;
  }
  // A text and its zero byte.
  bool Text(std::string* text) {
    // The search stops at `end`, so a text with no zero byte inside the bound fails instead of
    // reading further.
    const void* zero = std::memchr(image + at, 0, Left());
    if (!zero) return false;
    const std::size_t length = static_cast<const unsigned char*>(zero) - (image + at);
    text->assign(reinterpret_cast<const char*>(image + at), length);
    // The position also moves past the zero byte.
    at += length + 1;
    return true;
  }
};

// Builds a prefix such as "name at byte 120: ".
std::string At(const char* field, std::size_t offset) {
  return std::string(field) + " at byte " + std::to_string(offset) + ": ";
}

// The first field of the descriptor at `fields.at` that does not fit its image, named after
// `label` ("parameter 5").
std::string DescFault(Fields fields, std::string label) {
  // `fields` is a copy, so the caller's position is left untouched.
  const std::size_t start = fields.at;
  std::uint32_t size;
  if (!fields.Word(&size))
    return label + ": " + At("size field", start) + "runs past the device's end";
  // The size counts its own four bytes, so the room is what is left after the word plus four.
  const std::size_t left = fields.Left() + 4;
  // 14 is the smallest image: three words for size, id and type code (12) plus the zero bytes of
  // an empty name and comment (2).
  if (size < 14 || size > left)
    return label + ": " + At("size field", start) + "says " + std::to_string(size) + " bytes, " +
           (size < 14 ? "fewer than a parameter's image holds (14)"
                      : "more than the " + std::to_string(left) + " left in the device");
  // From here on nothing is read past the parameter's stated end.
  fields.end = start + size;
  std::uint32_t id;
  // This read cannot fail, because a size of at least 14 leaves room for the id.
  fields.Word(&id);
  std::string name, comment;
  std::size_t at = fields.at;
  if (!fields.Text(&name))
    return label + ": " + At("name", at) + "has no end within the parameter's " +
           std::to_string(size) + " bytes";
  // Later messages name the parameter, e.g. "parameter 5 'Speed'".
  label += " '" + Printable(name, CodePage::Cp1252) + "'";
  at = fields.at;
  if (!fields.Text(&comment))
    return label + ": " + At("comment", at) + "has no end within the parameter's " +
           std::to_string(size) + " bytes";
  at = fields.at;
  std::uint32_t code;
  if (!fields.Word(&code))
    return label + ": " + At("type code", at) + "runs past the parameter's end";
  // A code outside the table holds no value: only the end is checked.
  const KorParamTypeInfo* row = KorParamType(static_cast<int>(code));
  // With width 0 and no kind, the value skip reads nothing and the switch takes no branch.
  static const KorParamTypeInfo kNoValue = {PT_NONE, "", 0, KPK_NONE, 0, 0};
  if (!row) row = &kNoValue;
  at = fields.at;
  std::string text;
  // String values are zero-terminated texts; every other kind takes the row's fixed width.
  if (row->kind == KPK_STRING ? !fields.Text(&text) : !fields.Skip(row->width))
    return label + ": " + At("value", at) + "runs past the parameter's end";
  at = fields.at;
  switch (row->kind) {
    case KPK_SUBRANGE:
    case KPK_SUBRANGE_REAL:
      // There are two bounds, each the width of the value, so a 4-byte value has 8 bytes of
      // bounds.
      if (!fields.Skip(2 * row->width))
        return label + ": " + At("bounds", at) + "they run past the parameter's end";
      break;
    case KPK_ENUM: {
      std::uint32_t count;
      if (!fields.Word(&count))
        return label + ": " + At("entry count", at) + "runs past the parameter's end";
      // Each entry is a word followed by a zero-terminated text. The first entry that does not fit
      // is reported with its index and the stated count.
      for (std::uint32_t i = 0; i < count; ++i) {
        at = fields.at;
        std::uint32_t value;
        if (!fields.Word(&value) || !fields.Text(&text))
          return label + ": " + At(("entry " + std::to_string(i)).c_str(), at) +
                 "runs past the parameter's end (" + std::to_string(count) + " entries)";
      }
      break;
    }
    case KPK_DEVICETABLE:
      // A nested table is not walked here; only the field is named.
      return label + ": " + At("nested table", at) + "it is malformed or truncated";
    default:
      break;
  }
  // Parts that all fit but stop short of the stated size are a fault, e.g. ending at byte 130 when
  // the size says 134.
  if (fields.at != fields.end)
    return label + ": " + At("end", fields.at) +
           "the parameter's parts end here, its size field says byte " + std::to_string(fields.end);
  // Every part fits and fills the parameter, so the library must have refused a value.
  return label + ": " + At("image", start) + "its type refuses what it holds";
}

}  // namespace

std::string DeviceImageFault(const unsigned char* image, std::size_t size, std::size_t offset,
                             bool swap, unsigned long index) {
  std::string label = "device " + std::to_string(index);
  // The bound starts as the whole file.
  Fields fields = {image, offset, size, swap};
  std::uint32_t deviceSize;
  if (!fields.Word(&deviceSize))
    return label + ": " + At("size field", offset) + "runs past the end of the file";
  // The word was read, so offset + 4 is at most size and this cannot wrap.
  const std::size_t left = size - offset;
  // 44 is the smallest device image: the size word, the 32 bytes skipped below, the zero bytes of
  // four empty texts, and the parameter count word.
  if (deviceSize < 44 || deviceSize > left)
    return label + ": " + At("size field", offset) + "says " + std::to_string(deviceSize) +
           " bytes, " +
           (deviceSize < 44 ? "fewer than a device's image holds (44)"
                            : "more than the " + std::to_string(left) + " left in the file");
  fields.end = offset + deviceSize;
  // This skip cannot fail, because deviceSize is at least 44.
  fields.Skip(32);  // reserved word, GUID, flags, address, DWORD count
  static const char* const kTexts[] = {"name", "project name", "instance name", "info text"};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = fields.at;
    std::string text;
    if (!fields.Text(&text))
      return label + ": " + At(kTexts[i], at) + "has no end within the device's " +
             std::to_string(deviceSize) + " bytes";
    // Only the first text, the name, is added to the label.
    if (i == 0) label += " '" + Printable(text, CodePage::Cp1252) + "'";
  }
  std::size_t at = fields.at;
  std::uint32_t count;
  if (!fields.Word(&count))
    return label + ": " + At("parameter count", at) + "runs past the device's end";
  for (std::uint32_t i = 0; i < count; ++i) {
    at = fields.at;
    ParameterDesc desc;
    // The library's checked load is tried on each parameter with only the device's remaining
    // bytes. The pointer it returns is where the next parameter starts.
    unsigned char* end = desc.LoadChecked(const_cast<unsigned char*>(image + at),
                                          static_cast<unsigned long>(fields.Left()), swap ? 1 : 0);
    // On the first refusal, the same position is walked again field by field to say why.
    if (!end) return DescFault(fields, label + ", parameter " + std::to_string(i));
    fields.at = static_cast<std::size_t>(end - image);
  }
  // Parameters that fit but leave bytes before the device's end are a fault too.
  if (fields.at != fields.end)
    return label + ": " + At("end", fields.at) + "its " + std::to_string(count) +
           " parameters end here, its size field says byte " + std::to_string(fields.end);
  // Empty when every field checked here fits.
  return "";
}
