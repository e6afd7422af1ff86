// ParameterDeviceTable.cpp - the parameter that selects one device of a table it owns, and
// the equality of device-table parameters.
#include <korutil/Device.h>
#include <korutil/KorString.h>
#include <korutil/Parameter.h>

#include <cmath>
#include <cstdint>
#include <new>

#include "device/DeviceAccess.h"
#include "param/ParamAccess.h"
#include "number/ParseParameterText.h"
#include "platform/PlatformHeap.h"

namespace {

typedef KorParamAccess Access;

// The value-text buffer of the class: made at the first GetValueText, released at unload.
KorString& ValueTextBuffer() {
  static KorString buffer;
  return buffer;
}

std::uint32_t Index(Parameter& p) { return Access::Value<std::uint32_t>(p); }

void SetIndex(Parameter& p, std::uint32_t index) { Access::SetValue(p, index); }

}  // namespace

ParameterDeviceTable::ParameterDeviceTable()
    : Parameter(PT_DEVICETABLE), m_pTable(KorNew<DeviceTable>()) {}

ParameterDeviceTable::ParameterDeviceTable(const ParameterDeviceTable& other)
    : Parameter(other), m_pTable(KorNew<DeviceTable>()) {
  if (m_pTable && other.m_pTable) *m_pTable = *other.m_pTable;
}

ParameterDeviceTable& ParameterDeviceTable::operator=(const ParameterDeviceTable& other) {
  if (&other == this) return *this;
  Parameter::operator=(other);
  if (!m_pTable) m_pTable = KorNew<DeviceTable>();
  if (m_pTable) {
    if (other.m_pTable)
      *m_pTable = *other.m_pTable;
    else
      m_pTable->Clear();
  }
  return *this;
}

ParameterDeviceTable::~ParameterDeviceTable() {
  Clear();
  KorDelete(m_pTable);
}

unsigned long ParameterDeviceTable::GetSize() {
  // The base image is the type code alone for code 19; a trusted image may have left
  // another code, whose value bytes Save then writes too.
  return Parameter::GetSize() + (m_pTable ? m_pTable->GetSize() : 8);
}

unsigned char* ParameterDeviceTable::Load(unsigned char* cursor, int swap) {
  Clear();
  if (!cursor) return 0;
  KorImageReader reader(cursor, swap);
  if (!KorDeviceAccess::ReadDeviceTableParam(*this, reader)) {  // only when memory runs out
    Clear();
    return 0;
  }
  return reader.Cursor();
}

unsigned char* ParameterDeviceTable::Load(unsigned char* cursor) { return Load(cursor, 0); }

unsigned char* ParameterDeviceTable::Save(unsigned char* cursor, int swap) {
  cursor = Parameter::Save(cursor, swap);
  if (m_pTable) return m_pTable->Save(cursor, swap);
  DeviceTable empty;  // only without memory at construction: the image of no devices
  return empty.Save(cursor, swap);
}

unsigned char* ParameterDeviceTable::Save(unsigned char* cursor) { return Save(cursor, 0); }

char* ParameterDeviceTable::GetTypeText() { return const_cast<char*>("DEVICETABLE"); }

char* ParameterDeviceTable::GetValueText() {
  KorString& buffer = ValueTextBuffer();
  buffer.Printf("%lu", static_cast<unsigned long>(Index(*this)));
  return buffer;
}

void ParameterDeviceTable::SetValue(char* text) {
  const unsigned long count = m_pTable ? m_pTable->GetCount() : 0;
  if (!count) return;
  const double number = std::trunc(ParseParameterText(text));
  if (number >= 0 && number < static_cast<double>(count))
    SetIndex(*this, static_cast<std::uint32_t>(number));
  else
    SetIndex(*this, static_cast<std::uint32_t>(count - 1));
}

void ParameterDeviceTable::Inc(long step) {
  SetIndex(*this, Index(*this) + static_cast<std::uint32_t>(KorParamStep32(step)));
}

void ParameterDeviceTable::First() { SetIndex(*this, 0); }

void ParameterDeviceTable::Last() {
  const unsigned long count = m_pTable ? m_pTable->GetCount() : 0;
  if (count) SetIndex(*this, static_cast<std::uint32_t>(count - 1));
}

void ParameterDeviceTable::Clear() {
  SetIndex(*this, 0);
  if (m_pTable) m_pTable->Clear();
}

ParameterDeviceTable* ParameterDeviceTable::Duplicate() {
  // The same result as a copy through the image: the devices in order, index 0.
  ParameterDeviceTable* copy = KorNewExported<ParameterDeviceTable>(*this);
  if (copy) Access::SetValue(*copy, static_cast<std::uint64_t>(0));
  return copy;
}

DeviceDescription* ParameterDeviceTable::GetDevice(unsigned long index) {
  return m_pTable ? m_pTable->GetDevice(index) : 0;
}

DeviceDescription* ParameterDeviceTable::GetCurrentDevice() { return GetDevice(Index(*this)); }

DeviceTable* ParameterDeviceTable::GetDeviceTable() { return m_pTable; }

unsigned long ParameterDeviceTable::AddDevice(DeviceDescription* device) {
  return m_pTable ? m_pTable->AddDevice(device) : 0;
}

// ---- the library's own access ----

bool KorDeviceAccess::ReadDeviceTableParam(ParameterDeviceTable& p, KorImageReader& reader) {
  if (reader.Checked()) {
    // A checked image of this class must carry its code; a lone code of another type would
    // give this object a value it cannot show.
    std::int32_t code;
    if (!reader.PeekI32(code)) return false;
    if (code != PT_DEVICETABLE) {
      reader.Fail();
      return false;
    }
  }
  if (!Access::ReadBase(p, reader)) return false;
  // The table is read aside and taken over whole, so a failure leaves the old one in place.
  DeviceTable table;
  if (!ReadTable(table, reader)) return false;
  if (!p.m_pTable) p.m_pTable = KorNew<DeviceTable>();
  if (!p.m_pTable) {
    reader.Fail();
    return false;
  }
  Swap(*p.m_pTable, table);
  return true;
}

int KorDeviceAccess::EqualDeviceTables(Parameter& a, Parameter& b) {
  if (Index(a) != Index(b)) return 0;
  // A parameter of another class that carries code 19 holds no table: it counts as empty.
  ParameterDeviceTable* pa = dynamic_cast<ParameterDeviceTable*>(&a);
  ParameterDeviceTable* pb = dynamic_cast<ParameterDeviceTable*>(&b);
  DeviceTable* ta = pa ? pa->m_pTable : 0;
  DeviceTable* tb = pb ? pb->m_pTable : 0;
  const unsigned long count = ta ? ta->GetCount() : 0;
  if (count != (tb ? tb->GetCount() : 0)) return 0;
  for (unsigned long i = 0; i < count; ++i)
    if (!(*ta->GetDevice(i) == *tb->GetDevice(i))) return 0;
  return 1;
}
