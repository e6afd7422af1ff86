// DeviceTableBench.cpp - device catalogue images: save and checked load against protocol
// buffers holding the same content, and the growth of load time with the catalogue's size.
//
// The catalogue: devices with four short texts, a GUID, flags, address, DWORD count and ten
// parameter descriptors of mixed types (DINT, REAL, LREAL, STRING, BOOL, integer subrange,
// enumeration of three entries, WORD, REAL subrange, TIME), each with a short name and some
// with a comment. The protobuf side (Catalogue.proto) holds the same values, filled before
// timing; both sides write into a buffer reused across iterations and build new objects on
// every load, whose destruction is timed too. Without protobuf only the scaling pair runs.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchPairs.h"

#ifdef KORUTIL_BENCH_HAVE_PROTOBUF
#include "Catalogue.pb.h"
#endif

namespace {

typedef std::vector<unsigned char> Bytes;

char* Tx(const char* text) { return const_cast<char*>(text); }

// The values of device `i`, shared by both sides so that they hold the same content.
struct Sample {
  std::string name, tag;
  GUID guid;
  unsigned address;
  long speed, level;
  float gain, ratio;
  double setpoint;
  unsigned status, delay;
  long mode;
};

const char* const kModes[3] = {"Off", "On", "Auto"};

Sample MakeSample(unsigned i) {
  Sample s;
  s.name = "Dev" + std::to_string(i);
  s.tag = "T" + std::to_string(i % 1000);
  s.guid = GUID{0x10000000u + i,
                0x1234,
                static_cast<unsigned short>(i & 0xFFFF),
                {1, 2, 3, 4, 5, 6, 7, static_cast<unsigned char>(i)}};
  s.address = i;
  s.speed = 1000 + static_cast<long>(i % 5000);
  s.level = static_cast<long>(i % 101);
  s.gain = 0.25f + static_cast<float>(i % 7);
  s.ratio = 0.5f;
  s.setpoint = 12.5 + i;
  s.status = 0x8000u | (i & 0xFF);
  s.delay = 1500;
  s.mode = static_cast<long>(i % 3);
  return s;
}

void SetNumber(ParameterDesc& desc, long value) {
  desc.GetParameter()->SetValue(Tx(std::to_string(value).c_str()));
}

DeviceDescription MakeDevice(const Sample& s) {
  DeviceDescription d(Tx(s.name.c_str()), Tx("Plant"), Tx("L1"));
  d.SetInfoText(Tx("pump"));
  GUID guid = s.guid;
  d.SetGUID(guid);
  d.SetFlags(0x5, 1);
  d.SetAddress(s.address);
  d.SetNumOfDWords(4);

  ParameterDesc speed(1, Tx("Speed"), PT_DINT, Tx("rpm"));
  SetNumber(speed, s.speed);
  d.AddParameter(&speed);
  ParameterDesc gain(2, Tx("Gain"), PT_REAL, 0);
  gain.GetParameter()->SetValue(Tx(std::to_string(s.gain).c_str()));
  d.AddParameter(&gain);
  ParameterDesc setpoint(3, Tx("Setp"), PT_LREAL, Tx("bar"));
  setpoint.GetParameter()->SetValue(Tx(std::to_string(s.setpoint).c_str()));
  d.AddParameter(&setpoint);
  ParameterDesc tag(4, Tx("Tag"), PT_STRING, 0);
  tag.GetParameter()->SetValue(Tx(s.tag.c_str()));
  d.AddParameter(&tag);
  ParameterDesc enable(5, Tx("On"), PT_BOOL, 0);
  enable.GetParameter()->Last();
  d.AddParameter(&enable);
  ParameterDesc level(6, Tx("Level"), 0L, 100L, Tx("%"));
  SetNumber(level, s.level);
  d.AddParameter(&level);
  ParameterEnum modes;
  for (long m = 0; m < 3; ++m) modes.AddValue(m, Tx(kModes[m]));
  ParameterDesc mode(7, Tx("Mode"), &modes, 0);
  mode.GetParameter()->SetValue(Tx(kModes[s.mode]));
  d.AddParameter(&mode);
  ParameterDesc status(8, Tx("Stat"), PT_WORD, 0);
  SetNumber(status, static_cast<long>(s.status));
  d.AddParameter(&status);
  ParameterDesc ratio(9, Tx("Ratio"), 0.0f, 1.0f, 0);
  ratio.GetParameter()->SetValue(Tx("0.5"));
  d.AddParameter(&ratio);
  ParameterDesc delay(10, Tx("Delay"), PT_TIME, Tx("ms"));
  SetNumber(delay, static_cast<long>(s.delay));
  d.AddParameter(&delay);
  return d;
}

// The image of a catalogue of `devices` devices, made once per size. Catalogues of more than
// 100,000 devices repeat the devices of the 100,000 one (a device's image stands alone), so
// that no table of a million devices need be built first.
const Bytes& Image(unsigned devices) {
  static std::map<unsigned, Bytes> images;
  Bytes& image = images[devices];
  if (!image.empty()) return image;
  const unsigned kLargestBuilt = 100000;
  if (devices > kLargestBuilt && devices % kLargestBuilt == 0) {
    const Bytes& part = Image(kLargestBuilt);
    const std::size_t body = part.size() - 8;  // the devices, without the table's header
    image.reserve(8 + body * (devices / kLargestBuilt));
    image.assign(part.begin(), part.begin() + 8);
    std::memcpy(image.data() + 4, &devices, 4);
    for (unsigned k = 0; k < devices / kLargestBuilt; ++k)
      image.insert(image.end(), part.begin() + 8, part.end());
    return image;
  }
  DeviceTable table;
  for (unsigned i = 0; i < devices; ++i) {
    DeviceDescription d = MakeDevice(MakeSample(i));
    table.AddDevice(&d);
  }
  image.resize(table.GetSize());
  table.Save(image.data());
  return image;
}

// Minor page faults of the process so far: fresh pages the kernel handed in.
long MinorFaults() {
  rusage usage;
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

// Reports the fresh pages per iteration since `start` (a MinorFaults figure).
void ReportFaults(benchmark::State& state, long start) {
  state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - start),
                                                benchmark::Counter::kAvgIterations);
}

// A new table loaded from the image and destroyed again; false when the image is refused.
bool LoadOnce(const Bytes& image, bool checked) {
  DeviceTable* table = new DeviceTable;
  unsigned char* data = const_cast<unsigned char*>(image.data());
  const bool ok = checked ? table->LoadChecked(data, image.size()) != 0 : table->Load(data) != 0;
  benchmark::DoNotOptimize(table);
  delete table;
  return ok;
}

#ifdef KORUTIL_BENCH_HAVE_PROTOBUF

// The catalogue as a program holds it after loading its file, made once per size.
DeviceTable& Table(unsigned devices) {
  static std::map<unsigned, std::unique_ptr<DeviceTable>> tables;
  std::unique_ptr<DeviceTable>& table = tables[devices];
  if (!table) {
    table.reset(new DeviceTable);
    const Bytes& image = Image(devices);
    table->LoadChecked(const_cast<unsigned char*>(image.data()), image.size());
  }
  return *table;
}

void FillProto(korbench::Catalogue& catalogue, unsigned devices) {
  for (unsigned i = 0; i < devices; ++i) {
    const Sample s = MakeSample(i);
    korbench::Device* d = catalogue.add_devices();
    d->set_guid(std::string(reinterpret_cast<const char*>(&s.guid), sizeof s.guid));
    d->set_flags(0x5);
    d->set_address(s.address);
    d->set_num_of_dwords(4);
    d->set_name(s.name);
    d->set_project_name("Plant");
    d->set_instance_name("L1");
    d->set_info_text("pump");
    auto add = [d](int id, const char* name, const char* comment, ParameterType type) {
      korbench::Parameter* p = d->add_parameters();
      p->set_id(id);
      p->set_name(name);
      if (comment) p->set_comment(comment);
      p->set_type(type);
      return p;
    };
    add(1, "Speed", "rpm", PT_DINT)->set_int_value(s.speed);
    add(2, "Gain", 0, PT_REAL)->set_real_value(s.gain);
    add(3, "Setp", "bar", PT_LREAL)->set_lreal_value(s.setpoint);
    add(4, "Tag", 0, PT_STRING)->set_text_value(s.tag);
    add(5, "On", 0, PT_BOOL)->set_int_value(1);
    korbench::Parameter* level = add(6, "Level", "%", PT_SUBRANGE);
    level->set_int_value(s.level);
    level->set_int_lower(0);
    level->set_int_upper(100);
    korbench::Parameter* mode = add(7, "Mode", 0, PT_ENUM);
    mode->set_int_value(s.mode);
    for (int m = 0; m < 3; ++m) {
      korbench::EnumEntry* entry = mode->add_entries();
      entry->set_value(m);
      entry->set_text(kModes[m]);
    }
    add(8, "Stat", 0, PT_WORD)->set_int_value(s.status);
    korbench::Parameter* ratio = add(9, "Ratio", 0, PT_SUBRANGE_REAL);
    ratio->set_real_value(s.ratio);
    ratio->set_real_lower(0.0f);
    ratio->set_real_upper(1.0f);
    add(10, "Delay", "ms", PT_TIME)->set_int_value(s.delay);
  }
}

const korbench::Catalogue& Proto(unsigned devices) {
  static std::map<unsigned, std::unique_ptr<korbench::Catalogue>> catalogues;
  std::unique_ptr<korbench::Catalogue>& catalogue = catalogues[devices];
  if (!catalogue) {
    catalogue.reset(new korbench::Catalogue);
    FillProto(*catalogue, devices);
  }
  return *catalogue;
}

const std::string& ProtoImage(unsigned devices) {
  static std::map<unsigned, std::string> images;
  std::string& image = images[devices];
  if (image.empty()) Proto(devices).SerializeToString(&image);
  return image;
}

void SavePair() {
  const unsigned n = 10000;
  KorBenchPair(
      "Catalogue save 10k", "protobuf", 3.0,
      [n](benchmark::State& state) {
        DeviceTable& table = Table(n);
        Bytes buffer;
        const long faults = MinorFaults();
        for (auto _ : state) {
          const unsigned long size = table.GetSize();
          if (buffer.size() < size) buffer.resize(size);
          benchmark::DoNotOptimize(table.Save(buffer.data()));
          benchmark::ClobberMemory();
        }
        ReportFaults(state, faults);
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.GetSize()));
        state.SetItemsProcessed(state.iterations() * n);
      },
      [n](benchmark::State& state) {
        const korbench::Catalogue& catalogue = Proto(n);
        Bytes buffer;
        buffer.resize(catalogue.ByteSizeLong());
        const long faults = MinorFaults();
        for (auto _ : state) {
          // Measures the message (as GetSize does on our side), then writes it.
          if (!catalogue.SerializeToArray(buffer.data(), static_cast<int>(buffer.size()))) {
            state.SkipWithError("buffer too small");
            break;
          }
          benchmark::ClobberMemory();
        }
        ReportFaults(state, faults);
        state.SetBytesProcessed(state.iterations() *
                                static_cast<int64_t>(catalogue.ByteSizeLong()));
        state.SetItemsProcessed(state.iterations() * n);
      });
}
KORBENCH_REGISTER(SavePair);

// The limit of any save or load: copying the image's bytes once.
void CopyImage(benchmark::State& state, unsigned devices) {
  const Bytes& image = Image(devices);
  Bytes buffer(image.size());
  for (auto _ : state) {
    std::memcpy(buffer.data(), image.data(), image.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}

void SaveLimit() {
  KorBenchPeer("Catalogue save 10k", "memcpy of image", 0,
               [](benchmark::State& state) { CopyImage(state, 10000); });
}
KORBENCH_REGISTER(SaveLimit);

void CheckedLoadPair() {
  const unsigned n = 10000;
  KorBenchPair(
      "Catalogue checked load 10k", "protobuf", 3.0,
      [n](benchmark::State& state) {
        const Bytes& image = Image(n);
        const long faults = MinorFaults();
        for (auto _ : state)
          if (!LoadOnce(image, true)) {
            state.SkipWithError("image refused");
            break;
          }
        ReportFaults(state, faults);
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
        state.SetItemsProcessed(state.iterations() * n);
      },
      [n](benchmark::State& state) {
        const std::string& image = ProtoImage(n);
        const long faults = MinorFaults();
        for (auto _ : state) {
          korbench::Catalogue* catalogue = new korbench::Catalogue;
          const bool ok = catalogue->ParseFromArray(image.data(), static_cast<int>(image.size()));
          benchmark::DoNotOptimize(catalogue);
          delete catalogue;
          if (!ok) {
            state.SkipWithError("image refused");
            break;
          }
        }
        ReportFaults(state, faults);
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
        state.SetItemsProcessed(state.iterations() * n);
      });
}
KORBENCH_REGISTER(CheckedLoadPair);

void CheckedLoadLimit() {
  KorBenchPeer("Catalogue checked load 10k", "memcpy of image", 0,
               [](benchmark::State& state) { CopyImage(state, 10000); });
}
KORBENCH_REGISTER(CheckedLoadLimit);

#endif  // KORUTIL_BENCH_HAVE_PROTOBUF

// Linear loading takes as long for ten times the devices as for ten loads of a tenth of them
// (ratio 1); the goal allows 12 times the time of one load of the tenth (ratio 10/12). Each
// side loads once before it is timed: a first load must take every page it uses fresh from
// the system (for a million devices over a gigabyte, seconds on a virtual machine), where
// ten loads of a tenth reuse the pages of the first; a single repetition would time that.
void ScalingPair(const std::string& name, const std::string& tenth, unsigned devices) {
  KorBenchPair(
      name, tenth, 10.0 / 12.0,
      [devices](benchmark::State& state) {
        const Bytes& image = Image(devices);
        LoadOnce(image, false);  // warm: the heap has grown to the size of one load
        const long faults = MinorFaults();
        for (auto _ : state)
          if (!LoadOnce(image, false)) {
            state.SkipWithError("image refused");
            break;
          }
        ReportFaults(state, faults);
        state.SetItemsProcessed(state.iterations() * devices);
      },
      [devices](benchmark::State& state) {
        const Bytes& image = Image(devices / 10);
        LoadOnce(image, false);
        bool ok = true;
        const long faults = MinorFaults();
        for (auto _ : state) {
          for (int k = 0; k < 10; ++k) ok = LoadOnce(image, false) && ok;
          if (!ok) {
            state.SkipWithError("image refused");
            break;
          }
        }
        ReportFaults(state, faults);
        state.SetItemsProcessed(state.iterations() * devices);
      });
}

void ScalingPairs() {
  ScalingPair("Catalogue load 100k vs 10x10k", "10x10k", 100000);
  ScalingPair("Catalogue load 1M vs 10x100k", "10x100k", 1000000);
}
KORBENCH_REGISTER(ScalingPairs);

}  // namespace
