// Parameter.h - typed configuration parameters, their binary images and their descriptors.
//
// A parameter holds one value of an IEC 61131-3 elementary type, a subrange, an
// enumeration, or a selection from a table of devices that it owns, shows it as text, sets
// it from text with clamping, steps through its range, and writes and reads a packed binary
// image (optionally with every multi-byte field reversed for targets of the other byte
// order). A ParameterDesc owns one parameter, names it, and rebuilds the right parameter
// class from an image.
//
// Images: GetSize() is the exact byte count Save writes; Save(cursor, swap) and
// Load(cursor, swap) return the cursor just past the image. Load trusts its image. Images
// that come from a file or a network go through LoadChecked, which takes the image's length,
// never reads past it, and refuses malformed or truncated images. A load that runs out of
// memory fails (null) rather than giving an object with texts or entries missing.
#ifndef KORUTIL_PARAMETER_H
#define KORUTIL_PARAMETER_H

#include <korutil/KorFrame.h>

class KorParamAccess;   // the library's own image, copy and comparison code
class KorDeviceAccess;  // the same for the device catalogue (Device.h)
class DeviceDescription;
class DeviceTable;

// The type code of a parameter, stored in images as a signed 32-bit field. A parameter may
// carry a code outside 0 to 19; it is kept unchanged.
enum ParameterType : int {
  PT_NONE = 0,
  PT_BOOL = 1,
  PT_SINT = 2,
  PT_INT = 3,
  PT_DINT = 4,
  PT_BYTE = 5,
  PT_WORD = 6,
  PT_DWORD = 7,
  PT_REAL = 8,
  PT_LREAL = 9,
  PT_STRING = 10,
  PT_TIME = 11,
  PT_SUBRANGE = 12,
  PT_SUBRANGE_REAL = 13,
  PT_SUBRANGE_LREAL = 14,
  PT_ENUM = 15,
  PT_USINT = 16,
  PT_UINT = 17,
  PT_UDINT = 18,
  PT_DEVICETABLE = 19
};

// The abstract base of all parameters: the type code and an 8-byte value storage, the base
// image (type code, then the value in the width of its type), and comparison.
class KORUTIL_API Parameter {
public:
  Parameter(ParameterType type);  // value zero; a PT_STRING parameter has no text
  Parameter(const Parameter& other);
  Parameter& operator=(const Parameter& other);

  // The virtual functions keep one slot order in every C++ ABI: destructor, GetSize, Load
  // with swap flag, Load, Save with swap flag, Save, then as declared below. Microsoft's ABI
  // gives the overloads of one name adjacent slots in the reverse order of their
  // declaration, so there the one-argument forms are declared first.
  virtual ~Parameter();
  virtual unsigned long GetSize();
#if defined(_MSC_VER)
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
#else
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
#endif
  // The type as text ("DINT", "(0..100)", "ENUM", ...) and the value as text. Number texts
  // are formatted into a buffer of the class that the next call on any object of the class
  // overwrites: copy a text before asking for the next.
  virtual char* GetTypeText() = 0;
  virtual char* GetValueText() = 0;
  // Sets the value from text as the class parses it; never fails (a text without a number
  // reads as 0, limited to the type's range).
  virtual void SetValue(char* text) = 0;
  // Step the value, or jump to the smallest or largest; the base class does nothing.
  virtual void Inc(long step);
  virtual void First();
  virtual void Last();
  // Equal type codes and values (for device tables also equal devices in the same order);
  // the bounds of subranges and the entries of enumerations do not count.
  virtual int operator==(Parameter& other);
  virtual int operator!=(Parameter& other);

  // PT_STRING only: replaces the text with a copy of `text` (null: no text).
  void SetStringValue(char* text);
  // PT_STRING: the text, "" when there is none; any other type: null.
  char* GetStringValue();
  ParameterType GetType();

  // Loads an untrusted image of `length` bytes into this object, whatever its class. Returns
  // the cursor past the image, or null when the image is malformed or truncated (or the
  // cursor is null); then the object is left empty: its type code as before, value zero,
  // no text, bounds zero, no entries, no devices. Never reads outside the `length` bytes.
  unsigned char* LoadChecked(unsigned char* cursor, unsigned long length, int swap = 0);

protected:
  // The value: 1, 2, 4 or 8 bytes of it by type; for PT_STRING the owned text or null.
  union {
    unsigned char m_abValue[8];
    char* m_pszValue;
    double m_dblValueAlign;
  };
  ParameterType m_type;

private:
  friend class KorParamAccess;
};

// Parameters of the elementary types (codes 1 to 11 and 16 to 18; code 0 stands for no
// parameter). Value texts are formatted into one buffer shared by all objects of the class,
// overwritten by the next GetValueText of any ParameterSimple.
class KORUTIL_API ParameterSimple : public Parameter {
public:
  ParameterSimple(ParameterType type);
  ParameterSimple(const ParameterSimple& other);
  ParameterSimple& operator=(const ParameterSimple& other);
  virtual ~ParameterSimple();

  virtual char* GetTypeText();
  virtual char* GetValueText();
  virtual void SetValue(char* text);  // parsed, limited to the type's range, truncated
  virtual void Inc(long step);        // wraps around in the type's width
  virtual void First();
  virtual void Last();
};

// A signed 32-bit value meant to lie between two bounds (code 12).
class KORUTIL_API ParameterSubRange : public Parameter {
public:
  ParameterSubRange(long lower = 0, long upper = 0);
  ParameterSubRange(const ParameterSubRange& other);
  ParameterSubRange& operator=(const ParameterSubRange& other);
  virtual ~ParameterSubRange();

  virtual unsigned long GetSize();
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual char* GetTypeText();
  virtual char* GetValueText();
  virtual void SetValue(char* text);
  virtual void Inc(long step);  // past either bound lands on the other bound
  virtual void First();
  virtual void Last();

  long GetLower();
  long GetUpper();
  // Stores both bounds as given (either order); the value is left alone. Bounds beyond the
  // signed 32-bit range are limited to it.
  void Set(long lower, long upper);

private:
  friend class KorParamAccess;
  int m_lLower;
  int m_lUpper;
};

// A single-precision value meant to lie between two bounds (code 13).
class KORUTIL_API ParameterSubRangeReal : public Parameter {
public:
  ParameterSubRangeReal(float lower = 0, float upper = 0);
  ParameterSubRangeReal(const ParameterSubRangeReal& other);
  ParameterSubRangeReal& operator=(const ParameterSubRangeReal& other);
  virtual ~ParameterSubRangeReal();

  virtual unsigned long GetSize();
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual char* GetTypeText();
  virtual char* GetValueText();
  virtual void SetValue(char* text);

  float GetLower();
  float GetUpper();
  void Set(float lower, float upper);

private:
  friend class KorParamAccess;
  float m_fLower;
  float m_fUpper;
};

// A double-precision value meant to lie between two bounds (code 14).
class KORUTIL_API ParameterSubRangeLReal : public Parameter {
public:
  ParameterSubRangeLReal(double lower = 0, double upper = 0);
  ParameterSubRangeLReal(const ParameterSubRangeLReal& other);
  ParameterSubRangeLReal& operator=(const ParameterSubRangeLReal& other);
  virtual ~ParameterSubRangeLReal();

  virtual unsigned long GetSize();
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual char* GetTypeText();
  virtual char* GetValueText();
  virtual void SetValue(char* text);

  double GetLower();
  double GetUpper();
  void Set(double lower, double upper);

private:
  friend class KorParamAccess;
  double m_dLower;
  double m_dUpper;
};

// One entry of an enumeration: a signed 32-bit value and its display text.
class KORUTIL_API EnumVal {
public:
  EnumVal(long value = 0, char* text = 0);
  EnumVal(const EnumVal& other);
  virtual ~EnumVal();
  EnumVal& operator=(EnumVal& other);

  long GetValue();
  char* GetString();  // "" for an entry without text
  void Set(long value, char* text);

  unsigned long GetSize();
  unsigned char* Save(unsigned char* cursor, int swap);
  unsigned char* Save(unsigned char* cursor);
  unsigned char* Load(unsigned char* cursor, int swap);
  unsigned char* Load(unsigned char* cursor);
  // Untrusted image of `length` bytes; null on a malformed or truncated image, which leaves
  // the entry with value 0 and no text.
  unsigned char* LoadChecked(unsigned char* cursor, unsigned long length, int swap = 0);

private:
  friend class KorParamAccess;
  int m_lValue;
  char* m_pszText;  // points into m_acTextRoom when the text fits there, else a heap block
  char m_acTextRoom[16] = {};
};

// A 32-bit value meant to be one of an ordered list of named values (code 15).
class KORUTIL_API ParameterEnum : public Parameter {
public:
  ParameterEnum();
  ParameterEnum(const ParameterEnum& other);
  ParameterEnum& operator=(const ParameterEnum& other);
  virtual ~ParameterEnum();

  virtual unsigned long GetSize();
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual char* GetTypeText();
  virtual char* GetValueText();
  virtual void SetValue(char* text);  // selects the entry whose text matches, any case
  virtual void Inc(long step);        // past either end lands on the other end
  virtual void First();
  virtual void Last();
  virtual void Clear();  // removes every entry; the value stays

  ParameterEnum* Duplicate();  // a deep copy owned by the caller
  unsigned long GetCount();
  EnumVal* GetValue(unsigned long index);  // null past the end
  EnumVal* GetValueByVal(long value);      // the first entry with the value, or null
  unsigned long AddValue(long value, char* text);
  unsigned long Find(long value);  // the index of the first match, or GetCount()
  unsigned long Find(char* text);  // the same by text, ASCII case ignored

private:
  friend class KorParamAccess;
  unsigned int m_nCount;
  unsigned int m_nCapacity;  // slots in m_ppValues
  EnumVal** m_ppValues;      // owned entries in list order; null when there are none
};

// A parameter whose value selects one device of a table that it owns (code 19). The current
// index is the first 32 bits of the value and is not kept within the table: an index with no
// device behind it selects nothing. The image is the type code and the table's image; the
// index is not part of it, so every load and every Duplicate starts at index 0.
class KORUTIL_API ParameterDeviceTable : public Parameter {
public:
  ParameterDeviceTable();
  ParameterDeviceTable(const ParameterDeviceTable& other);  // index and copies of the devices
  ParameterDeviceTable& operator=(const ParameterDeviceTable& other);
  virtual ~ParameterDeviceTable();

  virtual unsigned long GetSize();
  virtual unsigned char* Load(unsigned char* cursor, int swap);
  virtual unsigned char* Load(unsigned char* cursor);
  virtual unsigned char* Save(unsigned char* cursor, int swap);
  virtual unsigned char* Save(unsigned char* cursor);
  virtual char* GetTypeText();   // "DEVICETABLE"
  virtual char* GetValueText();  // the index in decimal, in a buffer shared by the class
  // A valid index selects that device; anything else selects the last one. Nothing happens
  // while the table is empty.
  virtual void SetValue(char* text);
  virtual void Inc(long step);  // unsigned 32-bit wrap-around, no bound
  virtual void First();
  virtual void Last();
  virtual void Clear();  // index 0, no devices

  ParameterDeviceTable* Duplicate();                  // a deep copy owned by the caller, at index 0
  DeviceDescription* GetDevice(unsigned long index);  // null past the end
  DeviceDescription* GetCurrentDevice();              // null when the index selects nothing
  DeviceTable* GetDeviceTable();                      // owned by the parameter
  // Appends a copy of `device` and returns its index; the current index stays.
  unsigned long AddDevice(DeviceDescription* device);

private:
  friend class KorParamAccess;
  friend class KorDeviceAccess;
  DeviceTable* m_pTable;  // owned for the parameter's whole life
};

// The description of one device parameter: id, name, comment and the parameter it owns.
class KORUTIL_API ParameterDesc {
public:
  // A parameter of the class the code calls for, in its initial state.
  ParameterDesc(long id = -1, char* name = 0, ParameterType type = PT_NONE, char* comment = 0);
  ParameterDesc(long id, char* name, long lower, long upper, char* comment);
  ParameterDesc(long id, char* name, float lower, float upper, char* comment);
  ParameterDesc(long id, char* name, double lower, double upper, char* comment);
  ParameterDesc(long id, char* name, ParameterEnum* values, char* comment);        // copies values
  ParameterDesc(long id, char* name, ParameterDeviceTable* table, char* comment);  // copies table
  ParameterDesc(const ParameterDesc& other);
  ParameterDesc& operator=(const ParameterDesc& other);
  virtual ~ParameterDesc();

  int operator==(ParameterDesc& other);  // ids and parameters equal; names do not count
  int operator!=(ParameterDesc& other);
  ParameterDesc* Duplicate();  // a deep copy owned by the caller

  unsigned char* Save(unsigned char* cursor);
  unsigned char* Save(unsigned char* cursor, int swap);
  unsigned char* Load(unsigned char* cursor);
  unsigned char* Load(unsigned char* cursor, int swap);
  // Untrusted image of `length` bytes. Null on a malformed or truncated image (also when its
  // size field disagrees with its contents); then the descriptor is left as the default
  // constructor makes it.
  unsigned char* LoadChecked(unsigned char* cursor, unsigned long length, int swap = 0);
  unsigned long GetSize();

  ParameterType GetType();  // PT_NONE when the descriptor holds no parameter
  long GetId();
  void SetId(long id);
  char* GetName();     // "" when there is none
  char* GetComment();  // "" when there is none
  void SetName(char* name);
  void SetComment(char* comment);
  Parameter* GetParameter();  // owned by the descriptor; null only after Load(null)

private:
  friend class KorParamAccess;
  char* m_pszName;
  char* m_pszComment;
  int m_lId;
  // Room inside the descriptor for its parameter and its short texts, so that a descriptor
  // is usually one heap block. Whatever does not fit gets a heap block of its own. (The
  // comment's room fills the gap after the id.)
  char m_acCommentRoom[12] = {};  // rooms start zeroed: saving copies whole rooms
  Parameter* m_pParameter;
  alignas(8) unsigned char m_abParameterRoom[40];
  char m_acNameRoom[16] = {};
};

#endif
