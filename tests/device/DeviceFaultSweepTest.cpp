// DeviceFaultSweepTest.cpp - loading and copying a nested catalogue with each allocation
// failing in turn: every result is either the whole catalogue or the documented failure
// result, never a catalogue with parts missing, and nothing leaks.
#include <korutil/Device.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "DeviceTestSupport.h"
#include "support/FaultInjector.h"

namespace {

// The nested catalogue of the device tests with an enumeration and a string added to its
// second level, so that every owned part of the catalogue classes is present.
DeviceTable& Reference() {
  static DeviceTable* table = [] {
    DeviceTable* t = new DeviceTable(MakeNestedCatalogue());
    ParameterDeviceTable* sensors = TableParam(*t->GetDevice(0), "Sensors");
    DeviceDescription* sensor = sensors->GetDevice(1);
    ParameterEnum range;
    range.AddValue(10, T("low"));
    range.AddValue(20, T("high"));
    range.SetValue(T("high"));
    ParameterDesc rangeDesc(7, T("Range"), &range, T("measuring range"));
    sensor->AddParameter(&rangeDesc);
    ParameterDesc label(8, T("Label"), PT_STRING, T("shown on the panel"));
    label.GetParameter()->SetValue(T("left tank"));
    sensor->AddParameter(&label);
    return t;
  }();
  return *table;
}

const Bytes& ReferenceImage() {
  static const Bytes image = SaveImage(Reference(), 0);
  return image;
}

// A table that holds one device, to add to and to assign over.
DeviceTable OneDeviceTable() {
  DeviceTable t;
  DeviceDescription d = MakeDevice("Lone", "Other", "Z", 50);
  t.AddDevice(&d);
  return t;
}

bool IsReference(DeviceTable& t) { return SaveImage(t, 0) == ReferenceImage(); }

// Whatever a run took must be back once its objects are gone.
void ExpectNothingHeld(const FaultInjector& inj) {
  EXPECT_EQ(inj.HeapBlocks(), 0);
  EXPECT_EQ(inj.MemoryBlocks(), 0);
  EXPECT_EQ(inj.HeldLocks(), 0);
}

// Either the whole catalogue or an empty table; the empty one only after a fault.
void ExpectWholeOrEmpty(DeviceTable& t, const FaultInjector& inj, const char* what) {
  if (t.GetCount() == 0) {
    EXPECT_TRUE(inj.Injected()) << what << " gave an empty table without a fault";
  } else {
    EXPECT_TRUE(IsReference(t)) << what << " gave a table with parts missing after "
                                << inj.InjectedAt() << " failed";
  }
}

const Bytes& SwappedReferenceImage() {
  static const Bytes image = SaveImage(Reference(), 1);
  return image;
}

// Loads the reference image (byte-swapped when `swap`) with `load` into an empty table, or
// into one that already holds a device: the whole catalogue, or an empty table after a fault.
template <typename Load>
void LoadSweep(FaultInjector& inj, int swap, bool holdingADevice, Load load) {
  Bytes image = swap ? SwappedReferenceImage() : ReferenceImage();
  {
    DeviceTable t = holdingADevice ? OneDeviceTable() : DeviceTable();
    unsigned char* end;
    {
      ArmedScope armed(inj);
      end = load(t, image);
    }
    if (end) {
      EXPECT_EQ(end, image.data() + image.size());
      EXPECT_TRUE(IsReference(t));
    } else {
      EXPECT_TRUE(inj.Injected());
      EXPECT_EQ(t.GetCount(), 0u);
    }
  }
  ExpectNothingHeld(inj);
}

void CheckedLoad(FaultInjector& inj, int swap) {
  LoadSweep(inj, swap, false, [swap](DeviceTable& t, Bytes& image) {
    return t.LoadChecked(image.data(), static_cast<unsigned long>(image.size()), swap);
  });
}

void CheckedLoad(FaultInjector& inj) { CheckedLoad(inj, 0); }
void CheckedLoadSwapped(FaultInjector& inj) { CheckedLoad(inj, 1); }

void TrustedLoad(FaultInjector& inj) {
  LoadSweep(inj, 0, true, [](DeviceTable& t, Bytes& image) { return t.Load(image.data()); });
}

void CopyConstruct(FaultInjector& inj) {
  {
    std::unique_ptr<DeviceTable> copy;
    {
      ArmedScope armed(inj);
      copy.reset(new DeviceTable(Reference()));
    }
    ExpectWholeOrEmpty(*copy, inj, "the copy constructor");
  }
  ExpectNothingHeld(inj);
}

void Assign(FaultInjector& inj) {
  {
    DeviceTable t = OneDeviceTable();
    {
      ArmedScope armed(inj);
      t = Reference();
    }
    ExpectWholeOrEmpty(t, inj, "the assignment");
  }
  ExpectNothingHeld(inj);
}

void Duplicate(FaultInjector& inj) {
  {
    std::unique_ptr<DeviceTable> copy;
    {
      ArmedScope armed(inj);
      copy.reset(Reference().Duplicate());
    }
    if (copy) {
      EXPECT_TRUE(IsReference(*copy)) << "Duplicate gave a table with parts missing";
    } else {
      EXPECT_TRUE(inj.Injected());
    }
  }
  ExpectNothingHeld(inj);
}

void AddDevice(FaultInjector& inj) {
  {
    DeviceTable t = OneDeviceTable();
    const Bytes before = SaveImage(t, 0);
    DeviceDescription* pump = Reference().GetDevice(0);
    unsigned long index;
    {
      ArmedScope armed(inj);
      index = t.AddDevice(pump);
    }
    if (t.GetCount() == 2) {
      EXPECT_EQ(index, 1u);
      EXPECT_EQ(SaveImage(*t.GetDevice(1), 0), SaveImage(*pump, 0))
          << "AddDevice stored a device with parts missing";
    } else {
      EXPECT_TRUE(inj.Injected());
      EXPECT_EQ(index, t.GetCount()) << "a refused addition returns the count";
      EXPECT_EQ(SaveImage(t, 0), before) << "a refused addition leaves the table as it was";
    }
  }
  ExpectNothingHeld(inj);
}

struct SweepCase {
  const char* name;
  void (*scenario)(FaultInjector&);
};

TEST(DeviceFaultSweep, CatalogueLoadsAndCopiesEveryAllocationFailing) {
  ASSERT_GT(ReferenceImage().size(), 200u);
  ASSERT_EQ(SwappedReferenceImage().size(), ReferenceImage().size());
  const SweepCase cases[] = {
      {"checked load", CheckedLoad}, {"checked load, swapped", CheckedLoadSwapped},
      {"trusted load", TrustedLoad}, {"copy constructor", CopyConstruct},
      {"assignment", Assign},        {"Duplicate", Duplicate},
      {"AddDevice", AddDevice},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaultInjector injector;
    const long points = RunFaultSweep(injector, FaultInjector::kFail, c.scenario);
    ASSERT_GT(points, 0) << "the sweep must end in a run without an injected fault";
    std::printf("[ sweep    ] catalogue, %s: %ld injection points\n", c.name, points);
    std::string key = std::string("points_") + c.name;
    for (char& ch : key)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    ::testing::Test::RecordProperty(key, std::to_string(points));
  }
}

}  // namespace
