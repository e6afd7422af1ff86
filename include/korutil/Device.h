// Device.h - the device catalogue: GUID lists, device descriptions and device tables.
#ifndef KORUTIL_DEVICE_H
#define KORUTIL_DEVICE_H

#include <korutil/KorFrame.h>
#include <korutil/Parameter.h>

// A growable list of GUIDs kept by value, in order of addition; duplicates are kept.
class KORUTIL_API GUIDList {
public:
  GUIDList();
  GUIDList(const GUIDList& other);  // an independent copy
  ~GUIDList();
  GUIDList& operator=(const GUIDList& other);  // an independent copy; self-assignment is a no-op

  void Clear();
  void Add(GUID& guid);
  // Adds the GUID parsed from `text` by KorUtilStringToGUID, in whatever state the parser
  // left it (all zero for a text refused at once or a null text).
  void Add(char* text);
  int GetCount();
  // The entry at `index`, or null out of range. Valid until the next change of the list.
  GUID* Get(int index);
  // Index of the first entry equal to `guid` in all 16 bytes, or -1.
  int Find(GUID& guid);

private:
  int m_nCount;     // entries in use
  GUID* m_pGUIDs;   // the entries, or null while the list holds none
  int m_nCapacity;  // entries the array has room for
};

class KorDeviceAccess;  // the library's own image and copy code for the catalogue

// One field device: three names, an info text, a GUID, a flag word, an address, the size of
// its data in DWORDs and an ordered list of parameter descriptors, all owned.
//
// Texts: a null text is absent, and every getter returns "" for an absent text. Containers
// store copies: AddParameter duplicates what it is given, the caller keeps its argument.
// Equality looks at the GUID and the descriptors only (ids and parameters, in order).
//
// Image: size (4), reserved word (4), GUID (16, reversed as one unit under swap), flags,
// address, DWORD count (4 each), the four texts with their zero bytes, descriptor count (4),
// then each descriptor's image. GetSize of a new description is 44.
class KORUTIL_API DeviceDescription {
public:
  DeviceDescription(char* name = 0, char* projectName = 0, char* instanceName = 0);
  // Copies are whole or nothing: when memory runs out before every part is copied, the copy
  // constructor and assignment leave the object as the constructor without names makes it,
  // and Duplicate returns null.
  DeviceDescription(const DeviceDescription& other);  // a deep copy
  virtual ~DeviceDescription();
  // A deep copy of `other`; nothing happens when `other` is this object.
  const DeviceDescription& operator=(DeviceDescription& other);
  DeviceDescription* Duplicate();  // a deep copy owned by the caller
  // Frees every descriptor and makes the texts absent; GUID, flags, address, DWORD count and
  // reserved word stay.
  void Clear();

  int operator==(DeviceDescription& other);
  int operator!=(DeviceDescription& other);

  void SetGUID(GUID& guid);
  GUID& GetGUID();
  int HasGUID();                              // 1 unless the GUID is all zero
  void SetFlags(unsigned long mask, int on);  // `on`: set the bits of `mask`; 0: clear them
  unsigned long GetFlags();
  int GetFlags(unsigned long mask);  // 1 when every bit of `mask` is set
  void SetAddress(unsigned long address);
  unsigned long GetAddress();
  void SetNumOfDWords(unsigned long count);
  unsigned long GetNumOfDWords();

  void SetName(char* text);
  void SetProjectName(char* text);
  void SetInstanceName(char* text);
  void SetInfoText(char* text);
  char* GetName();
  char* GetProjectName();
  char* GetInstanceName();
  char* GetInfoText();

  // Appends a copy of `desc` and returns the new count; a null `desc` adds nothing.
  unsigned long AddParameter(ParameterDesc* desc);
  unsigned long GetCount();
  ParameterDesc* GetParameter(unsigned long index);  // null past the end
  // The first descriptor with the id and, unless `type` is PT_NONE, the type; or null.
  ParameterDesc* GetParameterById(long id, ParameterType type);
  // The first descriptor with the name (ASCII case ignored) and, unless `type` is PT_NONE,
  // the type; or null. A null name finds nothing.
  ParameterDesc* GetParameterByName(char* name, ParameterType type);
  // The n-th descriptor (from 0; a negative n means 0) of exactly this type; or null.
  ParameterDesc* GetParameterByType(ParameterType type, int n);

  unsigned long GetSize();
  unsigned char* Save(unsigned char* cursor, int swap);
  unsigned char* Save(unsigned char* cursor);
  unsigned char* Load(unsigned char* cursor, int swap);
  unsigned char* Load(unsigned char* cursor);
  // Untrusted image of `length` bytes. Null on a malformed or truncated image (also when its
  // size field disagrees with its contents, or when device tables inside it nest deeper than
  // the library's limit of 32); then the description is left as the constructor without
  // names makes it. Never reads outside the `length` bytes.
  unsigned char* LoadChecked(unsigned char* cursor, unsigned long length, int swap = 0);

protected:
  static GUID ms_guidEmpty;  // the all-zero GUID: none set

private:
  friend class KorDeviceAccess;
  int m_nReserved = 0;
  GUID m_guid = {};
  unsigned int m_dwFlags = 0;
  unsigned int m_dwAddress = 0;
  char* m_pszName = nullptr;
  char* m_pszProjectName = nullptr;
  char* m_pszInstanceName = nullptr;
  char* m_pszInfoText = nullptr;
  unsigned int m_nCount = 0;
  unsigned int m_dwNumOfDWords = 0;
  ParameterDesc** m_ppParams =
      nullptr;                   // owned descriptors in list order; null while there are none
  unsigned int m_nCapacity = 0;  // slots in m_ppParams
  // Room inside the description for short texts (name, project name, instance name, info
  // text), so that they need no heap block; longer texts get one of their own. The rooms
  // start zeroed: saving copies whole rooms, bytes past a text's zero included.
  char m_acTextRoom[4][16] = {};
};

// An ordered collection of owned device descriptions.
//
// AddDevice stores a copy and returns its index. Finds return an index that GetDevice turns
// into null when nothing matches: the count, or 0xFFFFFFFF for a name find with a null name.
// Name comparisons ignore ASCII case; an absent text compares as "".
//
// Image: reserved word (4), device count (4), then each device's image; 8 bytes when empty.
class KORUTIL_API DeviceTable {
public:
  DeviceTable();
  // Copies are whole or nothing: when memory runs out before every device is copied, the
  // copy constructor gives an empty table, assignment empties this one (as Clear does), and
  // Duplicate returns null.
  DeviceTable(const DeviceTable& other);  // a deep copy
  virtual ~DeviceTable();
  // A deep copy of `other`; nothing happens when `other` is this object.
  const DeviceTable& operator=(DeviceTable& other);
  DeviceTable* Duplicate();  // a deep copy owned by the caller
  void Clear();              // frees every device; the reserved word stays

  // Appends a copy of `device` and returns its index; a null `device`, or one that cannot be
  // copied whole for lack of memory, adds nothing and returns the count (an index with no
  // device behind it).
  unsigned long AddDevice(DeviceDescription* device);
  unsigned long GetCount();
  DeviceDescription* GetDevice(unsigned long index);  // null past the end
  DeviceDescription* GetDevice(char* name, char* projectName, char* instanceName);
  DeviceDescription* GetDevice(GUID& guid, char* projectName, char* instanceName);
  // The first device with the name and, where given, project and instance name.
  unsigned long FindDevice(char* name, char* projectName, char* instanceName);
  // The first device with the GUID and, where given, project and instance name.
  unsigned long FindDevice(GUID& guid, char* projectName, char* instanceName);
  // The entry that is the very object `device`.
  unsigned long FindDevice(DeviceDescription* device);
  // The first entry that is `device` or equals it (same GUID and descriptors).
  unsigned long FindDeviceByDescription(DeviceDescription* device);
  // Takes the entry out of the table without destroying it: the table forgets it, and the
  // caller that holds its pointer (from GetDevice) now owns it and deletes it. An index past
  // the end, or a device that is not an entry, changes nothing.
  void RemoveDevice(unsigned long index);
  void RemoveDevice(DeviceDescription* device);

  unsigned long GetSize();
  unsigned char* Save(unsigned char* cursor, int swap);
  unsigned char* Save(unsigned char* cursor);
  // Null, and the table empty, when memory runs out before the whole image is read.
  unsigned char* Load(unsigned char* cursor, int swap);
  unsigned char* Load(unsigned char* cursor);
  // Untrusted image of `length` bytes. Null on a malformed or truncated image (a count that
  // cannot fit the bytes left, a device whose size field lies, tables nested deeper than 32
  // levels, ...) or when memory runs out; then the table is left empty with reserved word 0.
  // Never reads outside the `length` bytes.
  unsigned char* LoadChecked(unsigned char* cursor, unsigned long length, int swap = 0);

private:
  friend class KorDeviceAccess;
  int m_nReserved = 0;
  unsigned int m_nCount = 0;
  DeviceDescription** m_ppDevices = nullptr;  // owned devices in table order; null while none
  unsigned int m_nCapacity = 0;               // slots in m_ppDevices
};

#endif
