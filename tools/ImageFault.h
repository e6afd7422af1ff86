// ImageFault.h - where inside a device's image a checked load goes wrong, field by field.
#ifndef KORUTIL_TOOLS_IMAGEFAULT_H
#define KORUTIL_TOOLS_IMAGEFAULT_H

#include <cstddef>
#include <string>

// The device image at `offset` of the `size` bytes of a (plain) catalogue image fails the
// library's checked load: names the device and, when a parameter is at fault, the parameter
// and the field, with its byte offset in the image, e.g. "device 1 'Pump', parameter 2
// 'Speed': bounds at byte 1234: they run past the parameter's end". "" when no field is
// found at fault (the library refused a value, say). Names are shown as cp1252 text with
// unprintable bytes escaped, so the message is always UTF-8.
std::string DeviceImageFault(const unsigned char* image, std::size_t size, std::size_t offset,
                             bool swap, unsigned long index);

#endif
