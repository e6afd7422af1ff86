// DeviceTableBench.cpp - load and build times of device tables of 10,000 and 100,000 devices.
//
// BM_LoadScaling loads both sizes in every iteration and reports each time and their ratio
// as counters of the same run; linear loading gives a ratio near 10. BM_Load, BM_LoadChecked
// and BM_Build time each size on its own.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

char* Tx(const char* text) { return const_cast<char*>(text); }

// A device as a configuring program would hold it: names, GUID and five typed parameters.
DeviceDescription SampleDevice(unsigned i) {
  const std::string name = "Device " + std::to_string(i);
  DeviceDescription d(Tx(name.c_str()), Tx("Plant"), Tx("Line 1"));
  d.SetInfoText(Tx("benchmark device"));
  GUID guid = {0x10000000u + i, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  d.SetGUID(guid);
  d.SetAddress(i);
  d.SetNumOfDWords(4);
  ParameterDesc speed(1, Tx("Speed"), PT_DINT, Tx("rpm"));
  speed.GetParameter()->SetValue(Tx("1500"));
  d.AddParameter(&speed);
  ParameterDesc gain(2, Tx("Gain"), PT_REAL, 0);
  gain.GetParameter()->SetValue(Tx("0.25"));
  d.AddParameter(&gain);
  ParameterDesc tag(3, Tx("Tag"), PT_STRING, 0);
  tag.GetParameter()->SetValue(Tx("north"));
  d.AddParameter(&tag);
  ParameterDesc level(4, Tx("Level"), 0L, 100L, 0);
  d.AddParameter(&level);
  ParameterEnum modes;
  modes.AddValue(0, Tx("Off"));
  modes.AddValue(1, Tx("On"));
  ParameterDesc mode(5, Tx("Mode"), &modes, 0);
  d.AddParameter(&mode);
  return d;
}

void Fill(DeviceTable& table, unsigned devices) {
  for (unsigned i = 0; i < devices; ++i) {
    DeviceDescription d = SampleDevice(i);
    table.AddDevice(&d);
  }
}

// The image of a table of `devices` sample devices, made once per size.
Bytes& Image(unsigned devices) {
  static std::map<unsigned, Bytes> images;
  Bytes& image = images[devices];
  if (image.empty()) {
    DeviceTable table;
    Fill(table, devices);
    image.resize(table.GetSize());
    table.Save(image.data());
  }
  return image;
}

// Seconds for one load of the image into an empty table.
double TimeLoad(DeviceTable& table, Bytes& image, bool checked) {
  table.Clear();
  const auto start = std::chrono::steady_clock::now();
  unsigned char* end = checked ? table.LoadChecked(image.data(), image.size()) : table.Load(image.data());
  const auto stop = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(end);
  return std::chrono::duration<double>(stop - start).count();
}

void BM_LoadScaling(benchmark::State& state) {
  const bool checked = state.range(0) != 0;
  Bytes& small = Image(10000);
  Bytes& large = Image(100000);
  DeviceTable table;
  double smallSeconds = 0, largeSeconds = 0;
  for (auto _ : state) {
    smallSeconds += TimeLoad(table, small, checked);
    largeSeconds += TimeLoad(table, large, checked);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_10k"] = smallSeconds / n * 1e3;
  state.counters["ms_100k"] = largeSeconds / n * 1e3;
  state.counters["ratio"] = largeSeconds / smallSeconds;
  state.SetLabel(checked ? "checked" : "trusted");
}
BENCHMARK(BM_LoadScaling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Load(benchmark::State& state) {
  Bytes& image = Image(static_cast<unsigned>(state.range(0)));
  DeviceTable table;
  for (auto _ : state) {
    state.PauseTiming();
    table.Clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(table.Load(image.data()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadChecked(benchmark::State& state) {
  Bytes& image = Image(static_cast<unsigned>(state.range(0)));
  DeviceTable table;
  for (auto _ : state) {
    state.PauseTiming();
    table.Clear();
    state.ResumeTiming();
    benchmark::DoNotOptimize(table.LoadChecked(image.data(), image.size()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadChecked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Building by AddDevice, each addition a deep copy; the table's destruction is not timed.
void BM_Build(benchmark::State& state) {
  const unsigned devices = static_cast<unsigned>(state.range(0));
  DeviceDescription device = SampleDevice(7);
  for (auto _ : state) {
    DeviceTable* table = new DeviceTable;
    for (unsigned i = 0; i < devices; ++i) table->AddDevice(&device);
    state.PauseTiming();
    delete table;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Build)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
