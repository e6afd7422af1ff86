// KorutilBench.cpp - korutil's catalogue commands beside the library's checked load of the
// same file: show, show --json, build and diff of a catalogue of 20,000 devices of 20
// parameters each (about 10 MB stored). Each command's work is timed from the file's bytes
// in memory to its output in memory (no disk, no terminal): the form detection and checked
// load, then the tree, the JSON text (in pieces, as the command writes it), the JSON parse
// and new image, or the differences. The
// goal: each within 5 times the checked load (ratio 0.2 or more).
#ifdef KORUTIL_BENCH_HAVE_TOOLS

#include "tools/CatalogDiff.h"
#include "tools/CatalogJson.h"
#include "tools/CatalogLoad.h"
#include "tools/CatalogTree.h"

#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#include "BenchPairs.h"

namespace {

char* Tx(const char* text) { return const_cast<char*>(text); }

const unsigned kDevices = 20000;

void Add(DeviceDescription& d, long id, const char* name, ParameterType type,
         const std::string& value, const char* comment = nullptr) {
  ParameterDesc desc(id, Tx(name), type, Tx(comment));
  desc.GetParameter()->SetValue(Tx(value.c_str()));
  d.AddParameter(&desc);
}

// Twenty parameters of every kind a plant's catalogue uses; `change` alters a few values of
// every hundredth device, for the diff.
void MakeCatalogue(DeviceTable& table, bool change) {
  ParameterEnum modes;
  modes.AddValue(0, Tx("Off"));
  modes.AddValue(1, Tx("Manual"));
  modes.AddValue(2, Tx("Auto"));
  for (unsigned i = 0; i < kDevices; ++i) {
    const bool changed = change && i % 100 == 0;
    const std::string n = std::to_string(i);
    DeviceDescription d(Tx(("Pump" + std::to_string(i % 50)).c_str()), Tx("Plant"),
                        Tx(("P-" + n).c_str()));
    d.SetInfoText(Tx("feed pump"));
    GUID guid = {0x10000000u + i, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    d.SetGUID(guid);
    d.SetFlags(5, 1);
    d.SetAddress(i);
    d.SetNumOfDWords(4);
    Add(d, 1, "Speed", PT_DINT, std::to_string(1000 + i % 3000 + (changed ? 1 : 0)), "rpm");
    Add(d, 2, "Gain", PT_REAL, changed ? "0.75" : "0.25");
    Add(d, 3, "Setpoint", PT_LREAL, std::to_string(12.5 + i));
    Add(d, 4, "Tag", PT_STRING, "south hall " + n);
    Add(d, 5, "Enabled", PT_BOOL, "True");
    Add(d, 6, "Delay", PT_TIME, "1500");
    Add(d, 7, "Status", PT_WORD, "16#8001");
    Add(d, 8, "Mask", PT_DWORD, "16#00FF00FF");
    Add(d, 9, "Offset", PT_SINT, "-5");
    Add(d, 10, "Count", PT_INT, "1200");
    Add(d, 11, "Channel", PT_USINT, "3");
    Add(d, 12, "Port", PT_UINT, "502");
    Add(d, 13, "Serial", PT_UDINT, std::to_string(400000 + i));
    Add(d, 14, "Code", PT_BYTE, "16#2A");
    {
      ParameterDesc level(15, Tx("Level"), 0L, 100L, Tx("%"));
      level.GetParameter()->SetValue(Tx(std::to_string(i % 101).c_str()));
      d.AddParameter(&level);
    }
    {
      ParameterDesc ratio(16, Tx("Ratio"), 0.0f, 1.0f, nullptr);
      ratio.GetParameter()->SetValue(Tx("0.5"));
      d.AddParameter(&ratio);
    }
    {
      ParameterDesc pressure(17, Tx("Pressure"), -1.0, 16.0, Tx("bar"));
      pressure.GetParameter()->SetValue(Tx("2.5"));
      d.AddParameter(&pressure);
    }
    {
      ParameterDesc mode(18, Tx("Mode"), &modes, nullptr);
      mode.GetParameter()->SetValue(Tx(changed ? "Manual" : "Auto"));
      d.AddParameter(&mode);
    }
    Add(d, 19, "Rate", PT_REAL, "50");
    Add(d, 20, "Note", PT_STRING, "checked 2026");
    table.AddDevice(&d);
  }
}

struct Files {
  std::string first, second, json;  // the stored bytes of both catalogues; the first's JSON
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    DeviceTable a, b;
    MakeCatalogue(a, false);
    MakeCatalogue(b, true);
    f.first = CatalogBytes(a, CatalogForm());
    f.second = CatalogBytes(b, CatalogForm());
    std::string error;
    TableToJsonText(a, CodePage::Cp1252, &f.json, &error);
    return f;
  }();
  return files;
}

bool Load(const std::string& bytes, DeviceTable& table) {
  CatalogForm form;
  std::string error;
  return LoadCatalog(bytes, "bench", FormChoice(), table, &form, &error);
}

void CheckedLoad(benchmark::State& state, int files) {
  const Files& f = TheFiles();
  std::string first = f.first, second = f.second;
  for (auto _ : state) {
    for (int k = 0; k < files; ++k) {
      std::string& bytes = k == 0 ? first : second;
      DeviceTable table;
      benchmark::DoNotOptimize(table.LoadChecked(reinterpret_cast<unsigned char*>(&bytes[0]),
                                                 static_cast<unsigned long>(bytes.size()), 0));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.first.size()) * files);
}

void Show(benchmark::State& state) {
  const Files& f = TheFiles();
  // The length of the whole text, made once the way the tests' callers make it.
  static const size_t whole = [&f] {
    DeviceTable table;
    return Load(f.first, table) ? TableTree(table, 0, CodePage::Cp1252).size() : 0;
  }();
  for (auto _ : state) {
    DeviceTable table;
    if (!Load(f.first, table)) state.SkipWithError("the catalogue did not load");
    // The text in pieces, as the command writes them to its output.
    size_t length = 0;
    const TextSink sink = [&length](const char* data, size_t size) {
      benchmark::DoNotOptimize(data);
      length += size;
      return true;
    };
    if (!TableTree(table, 0, CodePage::Cp1252, sink)) state.SkipWithError("no tree");
    if (length != whole) state.SkipWithError("a tree of another length");
  }
}

void ShowJson(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    DeviceTable table;
    if (!Load(f.first, table)) state.SkipWithError("the catalogue did not load");
    // The text in pieces, as the command writes them to its output.
    size_t length = 0;
    const TextSink sink = [&length](const char* data, size_t size) {
      benchmark::DoNotOptimize(data);
      length += size;
      return true;
    };
    std::string error;
    if (!TableToJson(table, CodePage::Cp1252, sink, &error)) state.SkipWithError("no JSON");
    if (length != f.json.size()) state.SkipWithError("JSON of another length");
  }
}

void Build(benchmark::State& state) {
  const Files& f = TheFiles();
  // The command reads the JSON in place, in the buffer its file was read into: that buffer
  // is filled again outside the timing, as the file's bytes are.
  std::string text = f.json;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(&text[0], f.json.data(), f.json.size());
    state.ResumeTiming();
    std::string image, bytes, error;
    if (!CatalogImageFromJsonInPlace(text, CodePage::Cp1252, &image, &error))
      state.SkipWithError(error.c_str());
    if (!ImageBytes(std::move(image), CatalogForm(), &bytes)) state.SkipWithError("no bytes");
    if (bytes.size() != f.first.size()) state.SkipWithError("an image of another size");
    benchmark::DoNotOptimize(bytes.data());
  }
}

void Diff(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    DeviceTable a, b;
    if (!Load(f.first, a) || !Load(f.second, b)) state.SkipWithError("a catalogue did not load");
    std::vector<CatalogChange> changes = DiffCatalogs(a, b, CodePage::Cp1252);
    if (changes.size() != 3 * kDevices / 100) state.SkipWithError("unexpected differences");
    benchmark::DoNotOptimize(changes.data());
  }
}

void Register() {
  const auto one = [](benchmark::State& s) { CheckedLoad(s, 1); };
  const auto two = [](benchmark::State& s) { CheckedLoad(s, 2); };
  KorBenchPair("KorutilShow20000x20", "CheckedLoad", 0.2, Show, one);
  KorBenchPair("KorutilShowJson20000x20", "CheckedLoad", 0.2, ShowJson, one);
  KorBenchPair("KorutilBuild20000x20", "CheckedLoad", 0.2, Build, one);
  KorBenchPair("KorutilDiff20000x20", "CheckedLoadOfBoth", 0.2, Diff, two);
}

KORBENCH_REGISTER(Register);

}  // namespace

#endif
