// DeviceAccess.h - the library's own access to the catalogue: image reading shared by the
// trusted and the checked loads, adoption of freshly loaded objects, and table equality.
//
// Readers return false on a malformed image (checked readers only) or when memory runs out,
// and may then leave their object half read; the public entry points empty it.
#ifndef KORUTIL_DEVICE_DEVICEACCESS_H
#define KORUTIL_DEVICE_DEVICEACCESS_H

#include <korutil/Device.h>

#include <cstddef>

#include "param/ImageIO.h"

class KorDeviceAccess {
public:
  // Smallest images, used to refuse counts that cannot fit the bytes left.
  static const unsigned long kMinDeviceImage = 44;  // a description without texts or descriptors
  static const unsigned long kMinDescImage = 14;    // a descriptor with a PT_NONE parameter

  // Reads a description's image into `device`, which the caller has cleared. A checked reader
  // also holds the description to the size its image states.
  static bool ReadDevice(DeviceDescription& device, KorImageReader& reader);
  // Reads a table's image into `table`, which the caller has cleared: one level of nesting.
  static bool ReadTable(DeviceTable& table, KorImageReader& reader);
  // Reads a device-table parameter's image (type code 19 and the table) into `p`.
  static bool ReadDeviceTableParam(ParameterDeviceTable& p, KorImageReader& reader);

  // Appends `device`, which the table takes over; false (and `device` deleted) without memory.
  static bool Adopt(DeviceTable& table, DeviceDescription* device);
  // Appends `desc`, which the description takes over; false (and `desc` deleted) without memory.
  static bool Adopt(DeviceDescription& device, ParameterDesc* desc);

  // Deep copies into `to`, which the caller has just constructed empty: false when memory ran
  // out before every part was copied (`to` then holds part of it). Each device of a table
  // is copied whole or not at all, so a table copy is whole when every device arrived.
  static bool Copy(DeviceTable& to, DeviceTable& from);
  static bool Copy(DeviceDescription& to, DeviceDescription& from);

  // Exchange the whole contents of two tables or two descriptions.
  static void Swap(DeviceTable& a, DeviceTable& b);
  static void Swap(DeviceDescription& a, DeviceDescription& b);

  // Room for at least `count` entries; false without memory.
  static bool Reserve(DeviceTable& table, unsigned long count);
  static bool Reserve(DeviceDescription& device, unsigned long count);

  // Equality of two parameters of type code 19. A parameter of another class that carries
  // the code holds no table and counts as an empty one; the current indexes must agree.
  static int EqualDeviceTables(Parameter& a, Parameter& b);

  // A description's image size and image, as its GetSize and Save give them (DeviceImage.h).
  static unsigned long DeviceSize(DeviceDescription& device);
  // `Wide`: the caller owns 16 bytes past the device's image (DeviceImage.h).
  template <bool Swap, bool Wide>
  static unsigned char* SaveDevice(DeviceDescription& device, unsigned char* cursor);

  // The reserved word of a table's or a description's image, as the image stores it. In
  // line, for readers outside the library that would otherwise save a whole image for it.
  static int Reserved(const DeviceTable& table) { return table.m_nReserved; }
  static int Reserved(const DeviceDescription& device) { return device.m_nReserved; }

  // Empties a description completely, as the constructor without names makes it.
  static void Reset(DeviceDescription& device);

  // The four texts of a description, by index: name, project name, instance name, info
  // text. SetText replaces one (null: absent) and is false when a heap copy failed, which
  // leaves it absent.
  static const int kTexts = 4;
  static char*& Text(DeviceDescription& device, int index);
  static bool SetText(DeviceDescription& device, int index, const char* text);
  static bool SetText(DeviceDescription& device, int index, const char* text, std::size_t length);
};

#endif
