// DeviceImage.h - the image of a device description, measured and written in one place.
//
// DeviceDescription's GetSize and Save and the table's loops call these, with the byte
// order a template argument and texts in rooms measured a word at a time. A table writes every
// device but its last one `Wide` (texts in rooms moved with their whole room, see
// PutSlotText): what that writes past a device's image lies inside the next device's image,
// at least 44 bytes long, which is written after it.
#ifndef KORUTIL_DEVICE_DEVICEIMAGE_H
#define KORUTIL_DEVICE_DEVICEIMAGE_H

#include <korutil/Device.h>

#include <cstdint>
#include <cstring>

#include "device/DeviceAccess.h"
#include "param/ParamImage.h"

inline unsigned long KorDeviceAccess::DeviceSize(DeviceDescription& d) {
  using namespace korimage;
  const unsigned long room = sizeof d.m_acTextRoom[0];
  unsigned long size = 44 + SlotTextLength<room>(d.m_pszName, d.m_acTextRoom[0]) +
                       SlotTextLength<room>(d.m_pszProjectName, d.m_acTextRoom[1]) +
                       SlotTextLength<room>(d.m_pszInstanceName, d.m_acTextRoom[2]) +
                       SlotTextLength<room>(d.m_pszInfoText, d.m_acTextRoom[3]);
  ParameterDesc** descs = d.m_ppParams;
  const unsigned int count = d.m_nCount;
  for (unsigned int i = 0; i < count; ++i) {
    size += KorParamAccess::DescSize(*descs[i]);
  }
  return size;
}

template <bool Swap, bool Wide>
inline unsigned char* KorDeviceAccess::SaveDevice(DeviceDescription& d, unsigned char* cursor) {
  using namespace korimage;
  const std::size_t room = sizeof d.m_acTextRoom[0];
  unsigned char* next = Put32<Swap>(cursor + 4, &d.m_nReserved);
  std::memcpy(next, &d.m_guid, sizeof d.m_guid);
  if (Swap) ReverseBytes(next, sizeof d.m_guid);  // one 16-byte field
  next += sizeof d.m_guid;
  next = Put32<Swap>(next, &d.m_dwFlags);
  next = Put32<Swap>(next, &d.m_dwAddress);
  next = Put32<Swap>(next, &d.m_dwNumOfDWords);
  next = PutSlotText<room, Wide>(next, d.m_pszName, d.m_acTextRoom[0]);
  next = PutSlotText<room, Wide>(next, d.m_pszProjectName, d.m_acTextRoom[1]);
  next = PutSlotText<room, Wide>(next, d.m_pszInstanceName, d.m_acTextRoom[2]);
  next = PutSlotText<room, Wide>(next, d.m_pszInfoText, d.m_acTextRoom[3]);
  next = Put32<Swap>(next, &d.m_nCount);
  ParameterDesc** descs = d.m_ppParams;
  const unsigned int count = d.m_nCount;
  for (unsigned int i = 0; i < count; ++i) {
    next = KorParamAccess::SaveDesc<Swap, Wide>(*descs[i], next);
  }
  PutWord<Swap>(cursor, static_cast<std::uint32_t>(next - cursor));
  return next;
}

#endif
