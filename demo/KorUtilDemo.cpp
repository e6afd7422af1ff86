// KorUtilDemo.cpp - the typical use: build a nested device catalogue, edit its settings,
// store it in a file, read it back with the checked load and show that nothing changed.
//
// Usage: KorUtilDemo [catalogue-file]   (default: plant.kcat beside the program)
#include <korutil/KorUtil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The library takes char* texts and copies them; it never writes into them.
char* Tx(const char* text) { return const_cast<char*>(text); }

std::string GuidText(GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

DeviceDescription MakeDevice(const char* name, const char* project, const char* instance,
                             const char* guidText, unsigned long address) {
  DeviceDescription d(Tx(name), Tx(project), Tx(instance));
  GUID guid;
  KorUtilStringToGUID(Tx(guidText), &guid);
  d.SetGUID(guid);
  d.SetAddress(address);
  d.SetNumOfDWords(4);
  d.SetFlags(0x1, 1);
  return d;
}

// One setting on one line: "Speed (rpm)  DINT = 1500".
void PrintSetting(ParameterDesc& desc, int indent);

void PrintTable(DeviceTable& table, int indent) {
  for (unsigned long i = 0; i < table.GetCount(); ++i) {
    DeviceDescription& d = *table.GetDevice(i);
    std::printf("%*s[%lu] %s  project %s, instance %s, %s, address %lu, flags 0x%lX, %lu DWORDs\n",
                indent, "", i, d.GetName(), d.GetProjectName(), d.GetInstanceName(),
                GuidText(d.GetGUID()).c_str(), d.GetAddress(), d.GetFlags(), d.GetNumOfDWords());
    if (*d.GetInfoText()) std::printf("%*s    info: %s\n", indent, "", d.GetInfoText());
    for (unsigned long k = 0; k < d.GetCount(); ++k) PrintSetting(*d.GetParameter(k), indent + 4);
  }
}

void PrintSetting(ParameterDesc& desc, int indent) {
  Parameter* p = desc.GetParameter();
  std::string label = desc.GetName();
  if (*desc.GetComment()) label += std::string(" (") + desc.GetComment() + ")";
  // The value texts live in shared buffers: print each before asking for the next.
  std::printf("%*s#%ld %-26s %s = ", indent, "", desc.GetId(), label.c_str(), p->GetTypeText());
  std::printf("%s\n", p->GetValueText());
  if (ParameterDeviceTable* devices = dynamic_cast<ParameterDeviceTable*>(p))
    PrintTable(*devices->GetDeviceTable(), indent + 4);
}

// A plant of two devices; the pump carries a table of sensors, one of which carries a table
// of probes: three levels of catalogue.
DeviceTable BuildCatalogue() {
  DeviceDescription probe =
      MakeDevice("Probe", "Plant", "T-1", "{0A000001-0000-0000-0000-000000000001}", 31);
  ParameterDesc offset(1, Tx("Offset"), PT_LREAL, Tx("mm"));
  offset.GetParameter()->SetValue(Tx("-0.125"));
  probe.AddParameter(&offset);
  ParameterDeviceTable probes;
  probes.AddDevice(&probe);

  DeviceDescription sensor =
      MakeDevice("Sensor", "Plant", "S-1", "{0A000002-0000-0000-0000-000000000001}", 21);
  ParameterDesc enabled(1, Tx("Enabled"), PT_BOOL, 0);
  enabled.GetParameter()->SetValue(Tx("true"));
  sensor.AddParameter(&enabled);
  ParameterDesc probeList(2, Tx("Probes"), &probes, Tx("mounted probes"));
  sensor.AddParameter(&probeList);
  ParameterDeviceTable sensors;
  sensors.AddDevice(&sensor);
  DeviceDescription spare =
      MakeDevice("Sensor", "Plant", "S-2", "{0A000002-0000-0000-0000-000000000002}", 22);
  spare.SetInfoText(Tx("spare, not wired"));
  sensors.AddDevice(&spare);

  DeviceDescription pump =
      MakeDevice("Pump", "Plant", "P-101", "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}", 10);
  pump.SetInfoText(Tx("main feed pump"));
  ParameterDesc speed(1, Tx("Speed"), PT_DINT, Tx("rpm"));
  speed.GetParameter()->SetValue(Tx("1500"));
  pump.AddParameter(&speed);
  ParameterDesc gain(2, Tx("Gain"), PT_REAL, 0);
  gain.GetParameter()->SetValue(Tx("0.1"));
  pump.AddParameter(&gain);
  ParameterDesc level(3, Tx("Level"), 0L, 100L, Tx("%"));
  level.GetParameter()->SetValue(Tx("40"));
  pump.AddParameter(&level);
  ParameterEnum modes;
  modes.AddValue(0, Tx("Off"));
  modes.AddValue(1, Tx("Manual"));
  modes.AddValue(2, Tx("Auto"));
  ParameterDesc mode(4, Tx("Mode"), &modes, 0);
  pump.AddParameter(&mode);
  ParameterDesc tag(5, Tx("Tag"), PT_STRING, 0);
  tag.GetParameter()->SetValue(Tx("north hall"));
  pump.AddParameter(&tag);
  ParameterDesc sensorList(6, Tx("Sensors"), &sensors, 0);
  pump.AddParameter(&sensorList);

  DeviceDescription valve =
      MakeDevice("Valve", "Plant", "V-7", "{2B000000-0000-0000-0000-000000000007}", 11);
  ParameterDesc stroke(1, Tx("Stroke"), PT_TIME, Tx("ms"));
  stroke.GetParameter()->SetValue(Tx("2500"));
  valve.AddParameter(&stroke);
  ParameterDesc mask(2, Tx("Mask"), PT_WORD, 0);
  mask.GetParameter()->SetValue(Tx("16#00FF"));
  valve.AddParameter(&mask);

  DeviceTable plant;
  plant.AddDevice(&pump);
  plant.AddDevice(&valve);
  return plant;
}

// Shows a setting's value before and after one edit.
void Edit(DeviceDescription& device, const char* name, const char* action,
          void (*apply)(Parameter&)) {
  Parameter* p = device.GetParameterByName(Tx(name), PT_NONE)->GetParameter();
  std::string before = p->GetValueText();
  apply(*p);
  std::printf("  %-8s %-30s %s -> %s\n", name, action, before.c_str(), p->GetValueText());
}

void EditSettings(DeviceTable& plant) {
  DeviceDescription& pump = *plant.GetDevice(Tx("pump"), 0, 0);  // names match in any case
  Edit(pump, "Speed", "SetValue(\"1750\")", [](Parameter& p) { p.SetValue(Tx("1750")); });
  Edit(pump, "Speed", "Inc(-50)", [](Parameter& p) { p.Inc(-50); });
  Edit(pump, "Gain", "SetValue(\"2.5e-3\")", [](Parameter& p) { p.SetValue(Tx("2.5e-3")); });
  Edit(pump, "Level", "SetValue(\"150\"), clamped", [](Parameter& p) { p.SetValue(Tx("150")); });
  Edit(pump, "Level", "Inc(1), wraps to the bottom", [](Parameter& p) { p.Inc(1); });
  Edit(pump, "Mode", "SetValue(\"MANUAL\")", [](Parameter& p) { p.SetValue(Tx("MANUAL")); });
  Edit(pump, "Mode", "Inc(-2), past the first", [](Parameter& p) { p.Inc(-2); });
  Edit(pump, "Tag", "SetValue(\"south hall\")", [](Parameter& p) { p.SetValue(Tx("south hall")); });
  Edit(pump, "Sensors", "SetValue(\"1\")", [](Parameter& p) { p.SetValue(Tx("1")); });
  auto* sensors = dynamic_cast<ParameterDeviceTable*>(
      pump.GetParameterByName(Tx("Sensors"), PT_NONE)->GetParameter());
  std::printf("  %-8s selects %s %s (%s)\n", "", sensors->GetCurrentDevice()->GetName(),
              sensors->GetCurrentDevice()->GetInstanceName(),
              sensors->GetCurrentDevice()->GetInfoText());
  // The selection is not part of the image: a loaded table always starts at its first device.
  Edit(pump, "Sensors", "First(), as a load would", [](Parameter& p) { p.First(); });
  DeviceDescription& valve = *plant.GetDevice(Tx("Valve"), Tx("plant"), 0);
  Edit(valve, "Stroke", "SetValue(\"2#1000\")", [](Parameter& p) { p.SetValue(Tx("2#1000")); });
}

std::string DefaultPath(const char* program) {
  std::string path = program;
  const size_t cut = path.find_last_of("/\\");
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "plant.kcat";
}

}  // namespace

int main(int argc, char** argv) {
  unsigned int version = KorUtilVersion();
  std::printf("KorUtil %u.%u.%u.%u\n\n", version >> 24, (version >> 16) & 0xFF,
              (version >> 8) & 0xFF, version & 0xFF);
  const std::string path = argc > 1 ? argv[1] : DefaultPath(argv[0]);

  // 1. Build the catalogue; every addition stores a copy.
  DeviceTable plant = BuildCatalogue();
  std::printf("Catalogue as built:\n");
  PrintTable(plant, 2);

  // 2. Show and edit settings through the parameters the descriptors hold.
  std::printf("\nEdits:\n");
  EditSettings(plant);
  std::printf("\nCatalogue to store:\n");
  PrintTable(plant, 2);

  // 3. Store: GetSize bytes, Save, and the bytes into a file, scrambled on their way.
  std::vector<unsigned char> image(plant.GetSize());
  plant.Save(image.data(), 0);
  {
    KorFileSerDev file(Tx(path.c_str()), SDMODE_CREATE);
    file.SetEncoding(1);
    const long written =
        file.PutBlock(reinterpret_cast<char*>(image.data()), static_cast<long>(image.size()));
    if (file.GetStatus() != SDERR_OK || written != static_cast<long>(image.size())) {
      std::fprintf(stderr, "cannot write %s (status %d)\n", path.c_str(), file.GetStatus());
      return 1;
    }
  }
  std::printf("\nStored %lu bytes in %s (encoded)\n", static_cast<unsigned long>(image.size()),
              path.c_str());

  // 4. Read back: the whole file into memory, unscrambled, then the checked load, which
  //    refuses a damaged or truncated file instead of trusting it.
  std::vector<unsigned char> read;
  {
    KorBufferedFileSerDev file(Tx(path.c_str()), SDMODE_READ);
    file.SetEncoding(1);
    read.resize(static_cast<size_t>(file.GetMaxDefinedSerDev()));
    const long got = read.empty() ? 0
                                  : file.GetBlock(reinterpret_cast<char*>(read.data()),
                                                  static_cast<long>(read.size()));
    if (file.GetStatus() != SDERR_OK || got != static_cast<long>(read.size())) {
      std::fprintf(stderr, "cannot read %s (status %d)\n", path.c_str(), file.GetStatus());
      return 1;
    }
  }
  DeviceTable loaded;
  if (!loaded.LoadChecked(read.data(), static_cast<unsigned long>(read.size()))) {
    std::fprintf(stderr, "%s does not hold a valid catalogue\n", path.c_str());
    return 1;
  }
  std::printf("Read back %lu bytes:\n", static_cast<unsigned long>(read.size()));
  PrintTable(loaded, 2);

  // 5. Did the round trip hold? The same image again, and every device equal to its source.
  std::vector<unsigned char> again(loaded.GetSize());
  loaded.Save(again.data(), 0);
  bool same = again == image && loaded.GetCount() == plant.GetCount();
  for (unsigned long i = 0; same && i < plant.GetCount(); ++i)
    same = *plant.GetDevice(i) == *loaded.GetDevice(i) &&
           std::strcmp(plant.GetDevice(i)->GetName(), loaded.GetDevice(i)->GetName()) == 0;
  std::printf("\nRound trip %s: %lu devices, images %s\n", same ? "held" : "FAILED",
              loaded.GetCount(), again == image ? "identical" : "differ");

  // A truncated file is refused, not misread.
  DeviceTable damaged;
  const bool refused =
      !damaged.LoadChecked(read.data(), static_cast<unsigned long>(read.size() - 1));
  std::printf("The same file cut by one byte: %s\n", refused ? "refused" : "ACCEPTED");
  return same && refused ? 0 : 1;
}
