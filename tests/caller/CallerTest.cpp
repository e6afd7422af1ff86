// CallerTest.cpp - the library as its callers use it: built against the public headers and
// the import library only, as a program of the family is built.
//
// It reaches every virtual operation by its slot number through the raw virtual table,
// creates and deletes every exported class with its own new and delete, derives from
// KorMemSerDev and Parameter and lets the library call its overrides, reads the exported
// static data, and writes or compares the image of one catalogue:
//   KorUtilCallerTest --write-image FILE     (the native build: the reference bytes)
//   KorUtilCallerTest --compare-image FILE   (a Windows build: the same bytes expected)
// It prints "N passed, M failed" and exits with 1 when a check failed.
#include <korutil/KorUtil.h>

#include <stdio.h>
#include <string.h>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

int passed = 0;
int failed = 0;

// Output without printf: the C headers of the Windows builds route printf to functions
// that a program built against msvcrt.dll alone does not have.
void PutNumber(int n) {
  char digits[12];
  int i = sizeof digits;
  digits[--i] = 0;
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  fputs(digits + i, stdout);
}

void Check(bool ok, const char* what, int line) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    fputs("FAILED line ", stdout);
    PutNumber(line);
    fputs(": ", stdout);
    fputs(what, stdout);
    fputs("\n", stdout);
  }
}

// `folder` + "/" + `name` into `out` of 512 bytes, cut to fit.
void JoinPath(char* out, const char* folder, const char* name) {
  out[0] = 0;
  strncat(out, folder, 400);
  strcat(out, "/");
  strncat(out, name, 100);
}

#define CHECK(condition) Check((condition), #condition, __LINE__)
#define CHECK_TEXT(actual, expected) \
  Check(strcmp((actual) ? (actual) : "(null)", (expected)) == 0, #actual " == " #expected, __LINE__)

// ---- Raw virtual-table calls ------------------------------------------------------------
// A slot number is the position of an operation in the class's list of virtual operations,
// the destructor being slot 0. Microsoft's ABI gives each operation one table entry in that
// order; the Itanium ABI (the Linux build) has two destructor entries, so there every later
// slot is one entry further.
#if defined(_MSC_VER)
const int kFirstSlotAfterDestructor = 1;
#if defined(_M_IX86)
#define CALLER_THISCALL __thiscall
#else
#define CALLER_THISCALL
#endif
#else
const int kFirstSlotAfterDestructor = 2;
#define CALLER_THISCALL
#endif

void* Entry(void* object, int slot) {
  void** table = *static_cast<void***>(object);
  return table[slot == 0 ? 0 : slot - 1 + kFirstSlotAfterDestructor];
}

template <typename R, typename... A>
R Call(void* object, int slot, A... args) {
  typedef R(CALLER_THISCALL * Operation)(void*, A...);
  return reinterpret_cast<Operation>(Entry(object, slot))(object, args...);
}

// Slot 0: destroys the object and frees it with the library's delete.
void CallDeletingDestructor(void* object) {
#if defined(_MSC_VER)
  // The scalar deleting destructor; bit 0 of its argument asks for the memory to be freed.
  typedef void*(CALLER_THISCALL * Destructor)(void*, unsigned);
  reinterpret_cast<Destructor>(Entry(object, 0))(object, 1);
#else
  typedef void (*Destructor)(void*);
  void** table = *static_cast<void***>(object);
  reinterpret_cast<Destructor>(table[1])(object);  // the deleting destructor
#endif
}

char* Text(const char* text) { return const_cast<char*>(text); }

// ---- Parameter slots ----------------------------------------------------------------------
enum ParameterSlot {
  kGetSize = 1,
  kLoadSwap = 2,
  kLoad = 3,
  kSaveSwap = 4,
  kSave = 5,
  kGetTypeText = 6,
  kGetValueText = 7,
  kSetValue = 8,
  kInc = 9,
  kFirst = 10,
  kLast = 11,
  kEqual = 12,
  kNotEqual = 13,
  kClear = 14
};

typedef unsigned char Byte;

// Slots 1 to 5 on any parameter: the size, both saves (the swapped one reverses the type code
// at the front) and both loads, each load giving back the image it read.
void CheckImageSlots(Parameter* p, ParameterType code) {
  const unsigned long size = Call<unsigned long>(p, kGetSize);
  CHECK(size == p->GetSize() && size >= 4 && size < 256);
  Byte plain[256] = {0}, swapped[256] = {0}, again[256] = {0};
  CHECK(Call<Byte*>(p, kSave, plain) == plain + size);
  CHECK(Call<Byte*>(p, kSaveSwap, swapped, 1) == swapped + size);
  const Byte codeBytes[4] = {Byte(code), 0, 0, 0};
  const Byte codeSwapped[4] = {0, 0, 0, Byte(code)};
  CHECK(memcmp(plain, codeBytes, 4) == 0);
  CHECK(memcmp(swapped, codeSwapped, 4) == 0);
  CHECK(Call<Byte*>(p, kLoadSwap, swapped, 1) == swapped + size);
  CHECK(Call<Byte*>(p, kSave, again) == again + size && memcmp(again, plain, size) == 0);
  CHECK(Call<Byte*>(p, kLoad, plain) == plain + size);
  CHECK(Call<Byte*>(p, kSaveSwap, again, 1) == again + size && memcmp(again, swapped, size) == 0);
}

// Slots 12 and 13: a copy is equal until its value changes.
void CheckComparisonSlots(Parameter* p, Parameter* copy) {
  CHECK(Call<int>(p, kEqual, static_cast<Parameter*>(copy)) == 1);
  CHECK(Call<int>(p, kNotEqual, static_cast<Parameter*>(copy)) == 0);
  Call<void>(copy, kInc, 1L);
  CHECK(Call<int>(p, kEqual, static_cast<Parameter*>(copy)) == 0);
  CHECK(Call<int>(p, kNotEqual, static_cast<Parameter*>(copy)) == 1);
}

void TestSimpleParameterSlots() {
  ParameterSimple* p = new ParameterSimple(PT_DINT);
  CheckImageSlots(p, PT_DINT);
  CHECK_TEXT(Call<char*>(p, kGetTypeText), "DINT");
  Call<void>(p, kSetValue, Text("7"));
  CHECK_TEXT(Call<char*>(p, kGetValueText), "7");
  Call<void>(p, kInc, 5L);
  CHECK_TEXT(p->GetValueText(), "12");
  Call<void>(p, kFirst);
  CHECK_TEXT(p->GetValueText(), "-2147483648");
  Call<void>(p, kLast);
  CHECK_TEXT(p->GetValueText(), "2147483647");
  // A swapped image read through slot 2 and a plain one through slot 3.
  Byte swapped[8] = {0, 0, 0, 4, 0, 0, 0, 100};
  Byte plain[8] = {4, 0, 0, 0, 42, 0, 0, 0};
  Call<Byte*>(p, kLoadSwap, swapped, 1);
  CHECK_TEXT(p->GetValueText(), "100");
  Call<Byte*>(p, kLoad, plain);
  CHECK_TEXT(p->GetValueText(), "42");
  ParameterSimple* copy = new ParameterSimple(*p);
  CheckComparisonSlots(p, copy);
  CallDeletingDestructor(copy);
  delete p;
}

void TestSubRangeSlots() {
  ParameterSubRange* range = new ParameterSubRange(-5L, 5L);
  CheckImageSlots(range, PT_SUBRANGE);
  CHECK_TEXT(Call<char*>(range, kGetTypeText), "(-5..5)");
  Call<void>(range, kSetValue, Text("9"));  // limited to the range
  CHECK_TEXT(Call<char*>(range, kGetValueText), "5");
  Call<void>(range, kInc, 1L);  // past the upper bound: the lower one
  CHECK_TEXT(range->GetValueText(), "-5");
  Call<void>(range, kLast);
  CHECK_TEXT(range->GetValueText(), "5");
  Call<void>(range, kFirst);
  CHECK_TEXT(range->GetValueText(), "-5");
  ParameterSubRange* copy = new ParameterSubRange(*range);
  CheckComparisonSlots(range, copy);
  CallDeletingDestructor(copy);
  CallDeletingDestructor(range);

  ParameterSubRangeReal* real = new ParameterSubRangeReal(0.0f, 1.0f);
  CheckImageSlots(real, PT_SUBRANGE_REAL);
  CHECK_TEXT(Call<char*>(real, kGetTypeText), "(0...1.)");
  Call<void>(real, kSetValue, Text("0.5"));
  CHECK_TEXT(Call<char*>(real, kGetValueText), "0.5");
  Call<void>(real, kLast);  // the base's: nothing changes
  CHECK_TEXT(real->GetValueText(), "0.5");
  delete real;

  ParameterSubRangeLReal* lreal = new ParameterSubRangeLReal(0.5, 100.0);
  CheckImageSlots(lreal, PT_SUBRANGE_LREAL);
  CHECK_TEXT(Call<char*>(lreal, kGetTypeText), "(0.5..100.)");
  Call<void>(lreal, kSetValue, Text("2.25"));
  CHECK_TEXT(Call<char*>(lreal, kGetValueText), "2.25");
  Call<void>(lreal, kFirst);  // the base's: nothing changes
  CHECK_TEXT(lreal->GetValueText(), "2.25");
  delete lreal;
}

void TestEnumSlots() {
  ParameterEnum* e = new ParameterEnum;
  e->AddValue(5, Text("Five"));
  e->AddValue(7, Text("Seven"));
  CheckImageSlots(e, PT_ENUM);
  CHECK_TEXT(Call<char*>(e, kGetTypeText), "ENUM");
  Call<void>(e, kSetValue, Text("seven"));
  CHECK_TEXT(Call<char*>(e, kGetValueText), "Seven");
  Call<void>(e, kFirst);
  CHECK_TEXT(e->GetValueText(), "Five");
  Call<void>(e, kLast);
  CHECK_TEXT(e->GetValueText(), "Seven");
  Call<void>(e, kInc, 1L);  // past the last entry: the first
  CHECK_TEXT(e->GetValueText(), "Five");
  ParameterEnum* copy = new ParameterEnum(*e);
  CheckComparisonSlots(e, copy);
  CallDeletingDestructor(copy);
  Call<void>(e, kClear);  // slot 14: no entries, the value stays
  CHECK(e->GetCount() == 0);
  CHECK_TEXT(e->GetValueText(), "No entries available!");
  delete e;
}

void TestDeviceTableParameterSlots() {
  ParameterDeviceTable* t = new ParameterDeviceTable;
  DeviceDescription a(Text("A")), b(Text("B"));
  t->AddDevice(&a);
  t->AddDevice(&b);
  CheckImageSlots(t, PT_DEVICETABLE);
  CHECK_TEXT(Call<char*>(t, kGetTypeText), "DEVICETABLE");
  Call<void>(t, kLast);
  CHECK_TEXT(Call<char*>(t, kGetValueText), "1");
  Call<void>(t, kFirst);
  CHECK_TEXT(t->GetValueText(), "0");
  Call<void>(t, kSetValue, Text("1"));
  CHECK_TEXT(t->GetValueText(), "1");
  Call<void>(t, kInc, 1L);  // no bound
  CHECK_TEXT(t->GetValueText(), "2");
  Call<void>(t, kSetValue, Text("0"));
  ParameterDeviceTable* copy = new ParameterDeviceTable(*t);
  CheckComparisonSlots(t, copy);
  CallDeletingDestructor(copy);
  Call<void>(t, kLast);
  Call<void>(t, kClear);  // slot 14: index 0, no devices
  CHECK(t->GetDeviceTable()->GetCount() == 0);
  CHECK_TEXT(t->GetValueText(), "0");
  delete t;
}

// ---- A parameter class of the caller's own ---------------------------------------------
// The library reaches its overrides through the table: the base's one-argument Save and Load
// call the two-argument forms, and the base's operator!= calls operator==.
class CallerParameter : public Parameter {
public:
  CallerParameter() : Parameter(PT_DINT), saves(0), loads(0), compares(0), destroyed(0) {}
  ~CallerParameter() {
    if (destroyed) *destroyed = 1;
  }
  unsigned char* Save(unsigned char* cursor, int swap) {
    ++saves;
    return Parameter::Save(cursor, swap);
  }
  unsigned char* Load(unsigned char* cursor, int swap) {
    ++loads;
    return Parameter::Load(cursor, swap);
  }
  int operator==(Parameter& other) {
    ++compares;
    return Parameter::operator==(other);
  }
  char* GetTypeText() { return Text("CALLER"); }
  char* GetValueText() { return Text("value"); }
  void SetValue(char*) {}

  int saves, loads, compares;
  int* destroyed;
};

void TestCallerParameter() {
  int destroyed = 0;
  CallerParameter* mine = new CallerParameter;
  mine->destroyed = &destroyed;
  Parameter* base = mine;
  Byte image[16] = {0};
  CHECK(base->Save(image) == image + 8);  // the library's Save(cursor) calls ours
  CHECK(mine->saves == 1);
  CHECK(base->Load(image) == image + 8);
  CHECK(mine->loads == 1);
  CHECK(Call<Byte*>(mine, kSave, image) == image + 8 && mine->saves == 2);
  CallerParameter other;
  CHECK(base->operator!=(other) == 0);  // the library's operator!= calls ours
  CHECK(mine->compares == 1);
  CHECK_TEXT(Call<char*>(mine, kGetTypeText), "CALLER");
  delete base;  // the caller's own deleting destructor through the table
  CHECK(destroyed == 1);
}

// ---- Serialization devices --------------------------------------------------------------
enum SerDevSlot {
  kGetMaxSerDev = 1,
  kGetMaxDefinedSerDev = 2,
  kGetDelimiterString = 3,
  kTellRead = 4,
  kTellWrite = 5,
  kGetStatus = 6,
  kSeekRead = 7,
  kSeekWrite = 8,
  kAppend = 9,
  kPutBlock = 10,
  kGetBlock = 11,
  kPutString = 12,
  kGetString = 13
};

// Slots 1 to 13 on a device that is empty and can take at least 64 bytes.
void CheckDeviceSlots(KorSerDev* d, long limit) {
  CHECK(Call<long>(d, kGetMaxSerDev) == limit);
  CHECK_TEXT(Call<char*>(d, kGetDelimiterString), "\r\n");
  CHECK(Call<long>(d, kPutBlock, Text("abc"), 3L) == 3);
  CHECK(Call<long>(d, kTellWrite) == 3);
  CHECK(Call<long>(d, kGetMaxDefinedSerDev) == 3);
  CHECK(Call<long>(d, kPutString, Text("xy")) == 4);
  CHECK(Call<long>(d, kTellWrite) == 7);
  char buffer[16] = {0};
  CHECK(Call<long>(d, kGetBlock, buffer, 3L) == 3 && memcmp(buffer, "abc", 3) == 0);
  CHECK(Call<long>(d, kTellRead) == 3);
  CHECK(Call<long>(d, kGetString, buffer, 16L) > 0);
  CHECK_TEXT(buffer, "xy");
  CHECK(Call<SDERROR>(d, kGetStatus) == SDERR_OK);
  CHECK(Call<long>(d, kSeekRead, 1L) == 1);
  CHECK(Call<long>(d, kSeekWrite, 100L) == 7);  // past the defined size: refused
  CHECK(Call<SDERROR>(d, kGetStatus) == SDERR_SEEK);
  CHECK(Call<long>(d, kSeekWrite, 2L) == 2);
  char data[4] = {'1', '2', '3', '4'};
  KorMemSerDev source(data, 8, 4);
  CHECK(Call<long>(d, kAppend, static_cast<KorSerDev*>(&source)) == 4);
  CHECK(Call<long>(d, kSeekRead, 0L) == 0);
  CHECK(Call<long>(d, kGetBlock, buffer, 6L) == 6 && memcmp(buffer, "ab1234", 6) == 0);
}

void TestDeviceSlots(const char* folder) {
  char block[64];
  KorMemSerDev* mem = new KorMemSerDev(block, 64, 0);
  CheckDeviceSlots(mem, 64);
  CallDeletingDestructor(mem);

  KorHandleSerDev* handle = new KorHandleSerDev;
  CheckDeviceSlots(handle, -1);
  CHECK(handle->GetHandle() != 0);
  delete handle;

  char path[512];
  JoinPath(path, folder, "caller-file.bin");
  KorFileSerDev* file = new KorFileSerDev(path, SDMODE_CREATE);
  CHECK(file->GetStatus() == SDERR_OK);
  CheckDeviceSlots(file, -1);
  delete file;

  JoinPath(path, folder, "caller-buffered.bin");
  KorBufferedFileSerDev* buffered = new KorBufferedFileSerDev(path, SDMODE_CREATE);
  CHECK(buffered->GetStatus() == SDERR_OK);
  CheckDeviceSlots(buffered, -1);
  CallDeletingDestructor(buffered);
  remove(path);
  JoinPath(path, folder, "caller-file.bin");
  remove(path);
}

// A device of the caller's own: the library's Append calls its transfers.
class CallerDevice : public KorMemSerDev {
public:
  CallerDevice(char* block, long capacity, long defined, int* destroyed)
      : KorMemSerDev(block, capacity, defined), puts(0), gets(0), destroyed(destroyed) {}
  ~CallerDevice() { *destroyed = 1; }
  long PutBlock(char* block, long count) {
    ++puts;
    return KorMemSerDev::PutBlock(block, count);
  }
  long GetBlock(char* block, long count) {
    ++gets;
    return KorMemSerDev::GetBlock(block, count);
  }
  int puts, gets;
  int* destroyed;
};

void TestCallerDevice() {
  int destroyedTarget = 0, destroyedSource = 0;
  char targetBlock[32] = {0};
  char sourceBlock[8] = {'d', 'a', 't', 'a', 0};
  CallerDevice* target = new CallerDevice(targetBlock, 32, 0, &destroyedTarget);
  CallerDevice* source = new CallerDevice(sourceBlock, 8, 4, &destroyedSource);
  KorSerDev* base = target;
  CHECK(base->Append(source) == 4);
  CHECK(target->puts >= 1 && source->gets >= 1);
  CHECK(memcmp(targetBlock, "data", 4) == 0);
  // The library's string transfer through the caller's device.
  KorString text("hello");
  CHECK(text.PutText(target) != 0);
  CHECK(target->puts >= 2);
  delete base;
  CallDeletingDestructor(source);
  CHECK(destroyedTarget == 1 && destroyedSource == 1);
}

// ---- Every exported class with the caller's new and delete -------------------------------
// Classes whose only virtual operation is the destructor are deleted through slot 0 as well.
void TestNewAndDelete() {
  KorString* s = new KorString("text");
  CHECK_TEXT(static_cast<char*>(*s), "text");
  delete s;
  EnumVal* v = new EnumVal(3, Text("three"));
  CHECK(v->GetValue() == 3);
  CallDeletingDestructor(v);
  ParameterDesc* desc = new ParameterDesc(1, Text("limit"), 0L, 10L, Text("comment"));
  ParameterDesc* copy = desc->Duplicate();  // owned by the caller, made by the library
  CHECK(copy && *copy == *desc);
  CallDeletingDestructor(copy);
  delete desc;
  DeviceDescription* device = new DeviceDescription(Text("dev"), Text("project"), Text("one"));
  DeviceTable* table = new DeviceTable;
  table->AddDevice(device);
  CallDeletingDestructor(device);
  DeviceTable* duplicate = table->Duplicate();
  CHECK(duplicate && duplicate->GetCount() == 1);
  CallDeletingDestructor(duplicate);
  delete table;
  GUIDList* guids = new GUIDList;
  guids->Add(Text("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
  CHECK(guids->GetCount() == 1);
  delete guids;
  KorPing* ping = new KorPing(1000);
  delete ping;
}

#if defined(_WIN32)
// Bytes in use on the C runtime's heap, which both the program's and the library's new and
// delete use here.
long HeapInUse() {
  _HEAPINFO entry;
  entry._pentry = 0;
  long total = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) total += static_cast<long>(entry._size);
  return total;
}

// Every object deleted above was freed: the library's deleting destructors release what the
// program's new allocated. Two hundred rounds would leave kilobytes behind otherwise.
void TestDeletesFree() {
  TestNewAndDelete();  // the first round may create the library's lasting buffers
  const int before = passed;
  const long inUse = HeapInUse();
  for (int i = 0; i < 200; ++i) TestNewAndDelete();
  const long grown = HeapInUse() - inUse;
  passed = before;  // the rounds count as one check
  CHECK(grown < 1024);
}
#endif

// ---- Static data and plain exports -------------------------------------------------------
// The empty GUID is protected: callers reach it from a class of their own.
struct CallerDescription : DeviceDescription {
  static const GUID& Empty() { return ms_guidEmpty; }
};

void TestStaticDataAndExports() {
  CHECK(KorSerDev::cDelimiter1 == '\r');
  CHECK(KorSerDev::cDelimiter2 == '\n');
  CHECK_TEXT(KorSerDev::lpszDelimiterString, "\r\n");
  const unsigned char* empty = reinterpret_cast<const unsigned char*>(&CallerDescription::Empty());
  bool zero = true;
  for (unsigned i = 0; i < sizeof(GUID); ++i) zero = zero && empty[i] == 0;
  CHECK(zero);
  CHECK(KorUtilVersion() == 0x01000000u);
  unsigned char bytes[4] = {1, 2, 3, 4};
  KorUtilSwap(1, bytes, 4);
  CHECK(bytes[0] == 4 && bytes[3] == 1);
  CHECK_TEXT(KorUtilFileFromPath(Text("C:\\dir\\name.ext")), "name.ext");
  GUID guid;
  CHECK(KorUtilStringToGUID(Text("{01234567-89AB-CDEF-0123-456789ABCDEF}"), &guid) == 1);
  CHECK(guid.Data1 == 0x01234567 && guid.Data4[7] == 0xEF);
#if defined(_WIN32)
  CHECK(KorUtilGetInstance() != 0);
#endif
  CHECK(KorUtilString(KorUtilGetInstance(), 65000) != 0);
}

// ---- One catalogue image -----------------------------------------------------------------
// A table of two devices with a descriptor of every parameter class, one of them a nested
// table; its plain and its swapped image, one after the other.
unsigned long CatalogueImage(Byte* out, unsigned long room) {
  DeviceTable table;
  DeviceDescription first(Text("Drive"), Text("Plant"), Text("Axis 1"));
  GUID guid;
  KorUtilStringToGUID(Text("{00112233-4455-6677-8899-AABBCCDDEEFF}"), &guid);
  first.SetGUID(guid);
  first.SetFlags(0x81, 1);
  first.SetAddress(0x1234);
  first.SetNumOfDWords(6);
  first.SetInfoText(Text("first device"));
  ParameterDesc dint(1, Text("Count"), PT_DINT, Text("a counter"));
  dint.GetParameter()->SetValue(Text("-77"));
  ParameterDesc word(2, Text("Mask"), PT_WORD, 0);
  word.GetParameter()->SetValue(Text("16#BEEF"));
  ParameterDesc text(3, Text("Label"), PT_STRING, Text("text"));
  text.GetParameter()->SetStringValue(Text("motor"));
  ParameterDesc range(4, Text("Speed"), -10L, 3000L, Text("rpm"));
  range.GetParameter()->SetValue(Text("1500"));
  ParameterDesc real(5, Text("Gain"), 0.0f, 2.0f, 0);
  real.GetParameter()->SetValue(Text("1.25"));
  ParameterDesc lreal(6, Text("Ratio"), -1.0, 1.0, 0);
  lreal.GetParameter()->SetValue(Text("0.125"));
  ParameterEnum modes;
  modes.AddValue(1, Text("Auto"));
  modes.AddValue(2, Text("Manual"));
  ParameterDesc mode(7, Text("Mode"), &modes, Text("mode"));
  ParameterDesc* all[] = {&dint, &word, &text, &range, &real, &lreal, &mode};
  for (unsigned i = 0; i < sizeof all / sizeof all[0]; ++i) first.AddParameter(all[i]);

  DeviceDescription second(Text("Valve"), Text("Plant"), Text("V7"));
  ParameterDeviceTable nested;
  DeviceDescription inner(Text("Sensor"));
  ParameterDesc lreal2(1, Text("Offset"), PT_LREAL, 0);
  lreal2.GetParameter()->SetValue(Text("-3.5"));
  inner.AddParameter(&lreal2);
  nested.AddDevice(&inner);
  ParameterDesc sub(8, Text("Sensors"), &nested, Text("nested"));
  second.AddParameter(&sub);
  table.AddDevice(&first);
  table.AddDevice(&second);

  const unsigned long size = table.GetSize();
  if (2 * size > room) return 0;
  Byte* end = table.Save(out, 0);
  Byte* end2 = table.Save(out + size, 1);
  if (end != out + size || end2 != out + 2 * size) return 0;
  // Read back through the library: the same catalogue.
  DeviceTable loaded;
  CHECK(loaded.Load(out + size, 1) == out + 2 * size);
  CHECK(loaded.GetCount() == 2 && *loaded.GetDevice(0) == first && *loaded.GetDevice(1) == second);
  return 2 * size;
}

int RunImage(const char* mode, const char* path) {
  static Byte image[8192];
  const unsigned long size = CatalogueImage(image, sizeof image);
  CHECK(size > 0);
  if (strcmp(mode, "--write-image") == 0) {
    FILE* f = fopen(path, "wb");
    CHECK(f != 0);
    if (!f) return 1;
    CHECK(fwrite(image, 1, size, f) == size);
    fclose(f);
    return 0;
  }
  static Byte reference[8192];
  FILE* f = fopen(path, "rb");
  if (!f) {
    fputs("no reference image at ", stdout);
    fputs(path, stdout);
    fputs(": run the native build's caller test first\n", stdout);
  }
  CHECK(f != 0);
  if (!f) return 1;
  const unsigned long read = static_cast<unsigned long>(fread(reference, 1, sizeof reference, f));
  fclose(f);
  CHECK(read == size);
  CHECK(read == size && memcmp(reference, image, size) == 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 ||
      (strcmp(argv[1], "--write-image") != 0 && strcmp(argv[1], "--compare-image") != 0)) {
    fputs("usage: KorUtilCallerTest --write-image FILE | --compare-image FILE\n", stdout);
    return 2;
  }
  // Scratch files go next to the image.
  char folder[512] = {0};
  strncat(folder, argv[2], sizeof folder - 1);
  char* slash = strrchr(folder, '/');
  if (!slash) slash = strrchr(folder, '\\');
  if (slash) {
    *slash = 0;
  } else {
    strcpy(folder, ".");
  }

  TestSimpleParameterSlots();
  TestSubRangeSlots();
  TestEnumSlots();
  TestDeviceTableParameterSlots();
  TestCallerParameter();
  TestDeviceSlots(folder);
  TestCallerDevice();
  TestNewAndDelete();
#if defined(_WIN32)
  TestDeletesFree();
#endif
  TestStaticDataAndExports();
  RunImage(argv[1], argv[2]);

  PutNumber(passed);
  fputs(" passed, ", stdout);
  PutNumber(failed);
  fputs(" failed\n", stdout);
  return failed == 0 ? 0 : 1;
}
