// MakeSeeds.cpp - writes the small seed corpora of the fuzz targets into fuzz/corpus/.
//
// Built by the fuzz preset as KorUtilFuzzSeeds (not a fuzz target):
//   cmake --build build/fuzz --target KorUtilFuzzSeeds && build/fuzz/fuzz/KorUtilFuzzSeeds
//   fuzz/corpus
// Each seed is a valid input of its target's format, so fuzzing starts from images and
// plans that reach deep into the code instead of from random bytes.
#include <korutil/Device.h>
#include <korutil/KorFrame.h>
#include <korutil/Parameter.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

std::string g_root;
int g_failures = 0;

void WriteSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string path = g_root + "/" + target + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++g_failures;
  }
  if (f) std::fclose(f);
}

// A catalogue seed: the kind byte (kind << 1 | swap) and the object's image.
template <typename T>
void CatalogSeed(const std::string& name, int kind, int swap, T& object) {
  Bytes bytes(1 + object.GetSize());
  bytes[0] = static_cast<unsigned char>(kind << 1 | swap);
  object.Save(bytes.data() + 1, swap);
  WriteSeed("CatalogLoadFuzz", name, bytes);
}

char* Text(const char* text) { return const_cast<char*>(text); }

DeviceDescription MakeDevice(const char* name, bool nested) {
  DeviceDescription device(Text(name), Text("Plant"), Text("A1"));
  device.SetInfoText(Text("pump station"));
  GUID guid;
  KorUtilStringToGUID(Text("{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}"), &guid);
  device.SetGUID(guid);
  device.SetFlags(0x5, 1);
  device.SetAddress(17);
  device.SetNumOfDWords(4);

  ParameterDesc speed(1, Text("Speed"), PT_DINT, Text("rpm"));
  speed.GetParameter()->SetValue(Text("1500"));
  device.AddParameter(&speed);
  ParameterDesc label(2, Text("Label"), PT_STRING, 0);
  label.GetParameter()->SetValue(Text("north"));
  device.AddParameter(&label);
  ParameterDesc range(3, Text("Level"), -5L, 100L, Text("%"));
  device.AddParameter(&range);
  ParameterDesc gain(4, Text("Gain"), 0.5, 2.5, 0);
  device.AddParameter(&gain);
  ParameterEnum mode;
  mode.AddValue(1, Text("Auto"));
  mode.AddValue(2, Text("Manual"));
  ParameterDesc modeDesc(5, Text("Mode"), &mode, 0);
  device.AddParameter(&modeDesc);
  if (nested) {
    ParameterDeviceTable table;
    DeviceDescription inner = MakeDevice("Valve", false);
    table.AddDevice(&inner);
    ParameterDesc tableDesc(6, Text("Valves"), &table, 0);
    device.AddParameter(&tableDesc);
  }
  return device;
}

void CatalogSeeds() {
  DeviceTable table;
  DeviceDescription pump = MakeDevice("Pump", true);
  DeviceDescription fan = MakeDevice("Fan", false);
  table.AddDevice(&pump);
  table.AddDevice(&fan);
  CatalogSeed("table", 0, 0, table);
  CatalogSeed("table-swapped", 0, 1, table);

  ParameterEnum mode;
  mode.AddValue(1, Text("Auto"));
  mode.AddValue(2, Text("Manual"));
  ParameterDesc modeDesc(5, Text("Mode"), &mode, Text("how it runs"));
  CatalogSeed("descriptor-enum", 1, 0, modeDesc);
  ParameterDesc real(7, Text("Ratio"), 0.0f, 1.0f, 0);
  CatalogSeed("descriptor-real-swapped", 1, 1, real);

  ParameterSimple dint(PT_DINT);
  dint.SetValue(Text("100"));
  CatalogSeed("parameter-dint", 2, 0, dint);
  ParameterSimple text(PT_STRING);
  text.SetValue(Text("ab"));
  CatalogSeed("parameter-string", 2, 0, text);
  ParameterSimple lreal(PT_LREAL);
  lreal.SetValue(Text("0.1"));
  CatalogSeed("parameter-lreal-swapped", 2, 1, lreal);

  CatalogSeed("device", 3, 0, pump);
  CatalogSeed("device-swapped", 3, 1, fan);
  CatalogSeed("enum-swapped", 4, 1, mode);
  ParameterSubRange sub(-5, 5);
  CatalogSeed("subrange", 5, 0, sub);
  ParameterSubRangeReal subReal(0.0f, 1.0f);
  CatalogSeed("subrange-real", 6, 0, subReal);
  ParameterSubRangeLReal subLReal(0.5, 100.0);
  CatalogSeed("subrange-lreal-swapped", 7, 1, subLReal);
  ParameterDeviceTable tableParam;
  tableParam.AddDevice(&fan);
  CatalogSeed("device-table-parameter", 8, 0, tableParam);
  EnumVal entry(3, Text("On"));
  CatalogSeed("enum-entry", 9, 0, entry);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

void ValueTextSeeds() {
  const std::string t = "ValueTextFuzz";
  WriteSeed(t, "guid-braces",
            FromText(std::string(1, '\0') + "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}"));
  WriteSeed(t, "guid-short-groups",
            FromText(std::string(1, '\0') + "1-2-3-" + std::string(30, 'a')));
  WriteSeed(t, "parse-based", FromText("\x01 16#FF"));
  WriteSeed(t, "parse-decimal", FromText("\x01-2.5e3ms"));
  // ParameterSimple: code byte, then the text.
  WriteSeed(t, "simple-byte",
            FromText("\x02\x05"
                     "16#1FF"));
  WriteSeed(t, "simple-real",
            FromText("\x02\x08"
                     "0.1"));
  WriteSeed(t, "simple-bool",
            FromText("\x02\x01"
                     " TRUE "));
  WriteSeed(t, "simple-dint",
            FromText("\x02\x04"
                     "-7.9"));
  // Integer subrange: lower, upper, start value, step (4 bytes each), then the text.
  WriteSeed(t, "subrange",
            Join({FromText("\x03"),
                  {5, 0, 0, 0, 10, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0},
                  FromText("99999999999")}));
  // REAL subrange on 0 .. 1; LREAL subrange on 0.5 .. 100.
  WriteSeed(t, "subrange-real",
            Join({FromText("\x04"), {0, 0, 0, 0, 0, 0, 0x80, 0x3F}, FromText("2.5")}));
  WriteSeed(t, "subrange-lreal",
            Join({FromText("\x05"),
                  {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0x59, 0x40},
                  FromText("16#40")}));
  // Enumeration: count, one pick byte per entry, start value, step, then the text.
  WriteSeed(t, "enum", Join({FromText("\x06"), {3, 0x21, 0x42, 0x63, 2, 0xFF}, FromText("HIGH")}));
  // Device-table parameter: device count, step (4 bytes), then the text.
  WriteSeed(t, "device-table",
            Join({FromText("\x07"), {3, 0xFF, 0xFF, 0xFF, 0xFF}, FromText("2#11")}));
}

// A stream plan step: operation, two argument bytes (a 16-bit size, low byte first), and 0
// (bit 0 set would read without a buffer).
Bytes Step(int op, int value) {
  return {static_cast<unsigned char>(op), static_cast<unsigned char>(value & 0xFF),
          static_cast<unsigned char>((value >> 8) & 0xFF), 0};
}

void StreamSeeds() {
  const std::string t = "StreamReadFuzz";
  // Operations: 0 record, 1 block, 2 seek, 3 long string record, 4 short string record,
  // 5 raw string, 6 encoding switch.
  WriteSeed(t, "records",
            Join({{0, 4},
                  Step(0, 4),
                  Step(0, 3),
                  Step(0, 10),
                  Step(0, 10),
                  FromText("ab\r\nabcdef\r\nxy\rz\r\r\nend")}));
  WriteSeed(t, "encoded-records",
            Join({{1, 3}, Step(0, 2), Step(2, 0), Step(0, 64), FromText("one\r\ntwo\r\n")}));
  WriteSeed(t, "blocks-and-seeks",
            Join({{0, 5},
                  Step(1, 3),
                  Step(2, 1),
                  Step(1, 100),
                  Step(2, -1),
                  Step(1, 0),
                  FromText("0123456789")}));
  WriteSeed(t, "string-records",
            Join({{0, 4},
                  Step(3, 0),
                  Step(4, 0),
                  Step(5, 2),
                  Step(6, 1),
                  {3, 0, 0, 0},
                  FromText("abc"),
                  {2},
                  FromText("xy"),
                  FromText("zz")}));
}

// A string edit: operation and three argument bytes.
Bytes Edit(int op, int a, int b = 0, int c = 0) {
  return {static_cast<unsigned char>(op), static_cast<unsigned char>(a),
          static_cast<unsigned char>(b), static_cast<unsigned char>(c)};
}

void StringSeeds() {
  const std::string t = "KorStringEditFuzz";
  // Text choices: 0 null, 1 inside the string itself, else pool entry (choice / 8).
  WriteSeed(t, "append-insert-delete",
            Join({{6},
                  Edit(0, 2),
                  Edit(2, 10),
                  Edit(4, 2, 1),
                  Edit(5, 1, 2),
                  Edit(1, 'x'),
                  Edit(12, 2),
                  FromText("hello"),
                  {0},
                  FromText(" world"),
                  {0},
                  FromText("a\r\nb")}));
  WriteSeed(t, "self-and-growth",
            Join({{7},
                  Edit(0, 2),
                  Edit(2, 1),
                  Edit(2, 1),
                  Edit(4, 9, 3),
                  Edit(7, 1, 30),
                  Edit(3, 17, 5),
                  Edit(10, 1, 2),
                  FromText("abcdefghij"),
                  {0},
                  FromText("0123456789012345678901")}));
  WriteSeed(t, "block-and-alloc",
            Join({{6},
                  Edit(6, 0, 4),
                  Edit(7, 1, 5),
                  Edit(8, 1),
                  Edit(9, 10),
                  Edit(11, 30, 2),
                  Edit(5, 0, 1),
                  {'A', 0, 'B', 'C'},
                  FromText("xyz\r\n")}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR (the fuzz/corpus folder)\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  CatalogSeeds();
  ValueTextSeeds();
  StreamSeeds();
  StringSeeds();
  return g_failures ? 1 : 0;
}
