// DeviceDescriptionTest.cpp - device descriptions: images, lookups, equality and copies.
#include <korutil/Device.h>

#include <gtest/gtest.h>

#include <memory>

#include "device/DeviceTestSupport.h"

namespace {

// Pump / P1, GUID 11223344-5566-7788-99AA-BBCCDDEEFF00, flags 5, address 0x0A0B0C0D,
// 3 DWORDs, one DINT descriptor "T" (id 7) holding 100.
DeviceDescription SampleDevice() {
  DeviceDescription d(T("Pump"), T("P1"));
  GUID g = MakeGuid(0);
  d.SetGUID(g);
  // The second argument chooses set (1) or clear (0) for the masked bits. Here bits 0x1 and 0x4
  // are set.
  d.SetFlags(5, 1);
  d.SetAddress(0x0A0B0C0D);
  d.SetNumOfDWords(3);
  // No comment text is given. AddParameter stores a copy, so this local may go out of scope after
  // the call.
  ParameterDesc t(7, T("T"), PT_DINT, 0);
  t.GetParameter()->SetValue(T("100"));
  d.AddParameter(&t);
  return d;
}

TEST(DeviceDescription, ImagesByteForByte) {
  struct Case {
    const char* what;
    bool sample;
    int swap;
    // With swap 0 the GUID's first three fields appear low byte first (44332211 6655 8877) and its
    // last eight bytes in order.
    const char* hex;
  } cases[] = {
      {"empty", false, 0,
       "2C000000 00000000 00000000000000000000000000000000 000000000000000000000000 00000000 "
       "00000000"},
      {"empty swapped", false, 1,
       "0000002C 00000000 00000000000000000000000000000000 000000000000000000000000 00000000 "
       "00000000"},
      {"sample", true, 0,
       "45000000 00000000 44332211 6655 8877 99AABBCCDDEEFF00 05000000 0D0C0B0A 03000000 "
       "50756D7000 503100 00 00 01000000 "
       "13000000 07000000 5400 00 04000000 64000000"},
      // The GUID's 16 bytes are reversed as one unit; texts never are.
      {"sample swapped", true, 1,
       "00000045 00000000 00FFEEDDCCBBAA99 7788 5566 11223344 00000005 0A0B0C0D 00000003 "
       "50756D7000 503100 00 00 00000001 "
       "00000013 00000007 5400 00 00000004 00000064"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceDescription d = c.sample ? SampleDevice() : DeviceDescription();
    const Bytes expected = Hex(c.hex);
    // The size word agrees with GetSize. For the sample it is 0x45 = 69: 44 bytes for the empty
    // layout, minus its 4 empty-text bytes, plus 10 text bytes ("Pump", "P1" and two empty texts)
    // and the 19-byte descriptor.
    EXPECT_EQ(expected.size(), d.GetSize());
    EXPECT_EQ(expected, SaveImage(d, c.swap));

    // Loading the image back gives the same image again.
    DeviceDescription back;
    Bytes image = expected;
    EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), c.swap));
    EXPECT_EQ(expected, SaveImage(back, c.swap));
    // The loaded description must also compare equal to the one that was saved, not only reproduce
    // its bytes.
    EXPECT_TRUE(back == d);
  }
}

TEST(DeviceDescription, NewOneIsEmpty) {
  DeviceDescription d;
  for (char* text : {d.GetName(), d.GetProjectName(), d.GetInstanceName(), d.GetInfoText()})
    EXPECT_STREQ("", text);
  EXPECT_EQ(0, d.HasGUID());
  EXPECT_EQ(0ul, d.GetFlags());
  EXPECT_EQ(0ul, d.GetAddress());
  EXPECT_EQ(0ul, d.GetNumOfDWords());
  EXPECT_EQ(0ul, d.GetCount());
  // An index past the end, here any index on an empty description, gives null.
  EXPECT_EQ(nullptr, d.GetParameter(0));
}

TEST(DeviceDescription, RoundTripKeepsEveryField) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    DeviceDescription d = MakeDevice("Drive", "Line 2", "D-7", 4);
    ParameterDesc s(9, T("Mode"), PT_STRING, T("free text"));
    s.GetParameter()->SetValue(T("auto"));
    d.AddParameter(&s);
    Bytes image = SaveImage(d, swap);
    // The target starts with "old" texts, so the load must replace existing text and not only fill
    // blanks.
    DeviceDescription back(T("old"), T("old"), T("old"));
    EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), swap));
    ExpectSameDevice(d, back, "Drive");
  }
}

// The reserved word has no setter: it enters through an image and must survive copies.
TEST(DeviceDescription, ReservedWordTravelsThroughCopiesAndImages) {
  DeviceDescription source;
  Bytes image = SaveImage(source, 0);
  // Bytes 4 to 7 are the reserved word, the word after the size, here written low byte first.
  image[4] = 0x04, image[5] = 0x03, image[6] = 0x02, image[7] = 0x01;
  source.Load(image.data());
  DeviceDescription assigned;
  assigned = source;
  std::unique_ptr<DeviceDescription> duplicate(source.Duplicate());
  DeviceDescription constructed(source);
  source.Clear();  // keeps the reserved word too
  for (DeviceDescription* d : {&source, &assigned, duplicate.get(), &constructed})
    EXPECT_EQ(image, SaveImage(*d, 0));
}

TEST(DeviceDescription, Flags) {
  DeviceDescription d;
  // GetFlags(mask) returns 1 only when every mask bit is set. With flags 0x5: 0x4 gives 1, 0x6 and
  // 0x7 need bit 0x2 and give 0, and mask 0 gives 1.
  d.SetFlags(0x5, 1);
  struct Case {
    unsigned long mask;
    int expected;
  } cases[] = {{0x4, 1}, {0x6, 0}, {0, 1}, {0x5, 1}, {0x7, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, d.GetFlags(c.mask)) << c.mask;
  // Clearing bit 0x1 leaves 0x5 & ~0x1 = 0x4.
  d.SetFlags(0x1, 0);
  EXPECT_EQ(0x4ul, d.GetFlags());
}

TEST(DeviceDescription, AddParameterStoresCopies) {
  DeviceDescription d;
  auto desc = std::make_unique<ParameterDesc>(1, T("a"), PT_INT, T("c"));
  // AddParameter returns the new count. The same descriptor may be added again and again, and each
  // call stores its own copy.
  EXPECT_EQ(1ul, d.AddParameter(desc.get()));
  EXPECT_EQ(2ul, d.AddParameter(desc.get()));
  EXPECT_EQ(3ul, d.AddParameter(desc.get()));
  EXPECT_NE(desc.get(), d.GetParameter(0));
  // Destroying the source shows the stored copy owns its own name text.
  desc.reset();
  EXPECT_STREQ("a", d.GetParameter(2)->GetName());
  EXPECT_EQ(nullptr, d.GetParameter(d.GetCount()));
  // A null descriptor leaves the count at 3, and the unchanged count is returned.
  EXPECT_EQ(3ul, d.AddParameter(nullptr));  // adds nothing
}

TEST(DeviceDescription, Lookups) {
  DeviceDescription d;
  ParameterDesc first(7, T("temp"), PT_DINT, 0);
  ParameterDesc second(7, T("Gain"), PT_REAL, 0);
  // This descriptor has a null name, which the empty-name lookup below matches.
  ParameterDesc third(8, 0, PT_DINT, 0);
  d.AddParameter(&first);
  d.AddParameter(&second);
  d.AddParameter(&third);
  // A type lookup counts only descriptors of that type, so DINT index 1 is the third descriptor,
  // and a negative index gives the first. PT_NONE finds nothing as a type, but in id and name
  // lookups it means any type. Names compare without case.
  ParameterDesc* p0 = d.GetParameter(0);
  ParameterDesc* p1 = d.GetParameter(1);
  ParameterDesc* p2 = d.GetParameter(2);
  struct Case {
    const char* what;
    ParameterDesc* found;
    ParameterDesc* expected;
  } cases[] = {
      {"type DINT 0", d.GetParameterByType(PT_DINT, 0), p0},
      {"type DINT 1", d.GetParameterByType(PT_DINT, 1), p2},
      {"type DINT 2", d.GetParameterByType(PT_DINT, 2), nullptr},
      {"type DINT -3", d.GetParameterByType(PT_DINT, -3), p0},
      {"type NONE", d.GetParameterByType(PT_NONE, 0), nullptr},
      {"id 7 any", d.GetParameterById(7, PT_NONE), p0},
      {"id 7 REAL", d.GetParameterById(7, PT_REAL), p1},
      {"id 7 STRING", d.GetParameterById(7, PT_STRING), nullptr},
      {"id 9", d.GetParameterById(9, PT_NONE), nullptr},
      {"name TEMP", d.GetParameterByName(T("TEMP"), PT_NONE), p0},
      {"name gain DINT", d.GetParameterByName(T("gain"), PT_DINT), nullptr},
      {"name empty", d.GetParameterByName(T(""), PT_NONE), p2},
      {"name null", d.GetParameterByName(nullptr, PT_NONE), nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.found) << c.what;
}

TEST(DeviceDescription, EqualityByGuidAndDescriptorsOnly) {
  ParameterDesc a(1, T("a"), PT_DINT, 0);
  ParameterDesc a2(1, T("other name"), PT_DINT, T("comment"));
  ParameterDesc b(2, T("b"), PT_DINT, 0);
  GUID g1 = MakeGuid(1), g2 = MakeGuid(2);
  auto make = [](const char* name, GUID guid, std::initializer_list<ParameterDesc*> descs) {
    DeviceDescription d(T(name), T(name), T(name));
    d.SetGUID(guid);
    d.SetFlags(static_cast<unsigned char>(name[0]), 1);  // flags take no part either
    for (ParameterDesc* p : descs) d.AddParameter(p);
    return d;
  };
  struct Case {
    const char* what;
    DeviceDescription left, right;
    int equal;
  } cases[] = {
      {"names differ", make("x", g1, {&a}), make("y", g1, {&a2}), 1},
      {"guids differ", make("x", g1, {&a}), make("x", g2, {&a}), 0},
      {"lengths differ", make("x", g1, {&a}), make("x", g1, {&a, &b}), 0},
      {"order differs", make("x", g1, {&a, &b}), make("x", g1, {&b, &a}), 0},
      {"both empty", make("x", g1, {}), make("y", g1, {}), 1},
  };
  // The "names differ" case shows that descriptors with the same id and type match even when their
  // names and comments differ. Equality is decided by GUID and the descriptor sequence, so length
  // and order count.
  for (Case& c : cases) {
    EXPECT_EQ(c.equal, c.left == c.right) << c.what;
    EXPECT_EQ(!c.equal, c.left != c.right) << c.what;
  }
}

TEST(DeviceDescription, ClearKeepsNumbersAndGuid) {
  DeviceDescription d = SampleDevice();
  d.SetInfoText(T("info"));
  // Clear empties the texts and descriptors but keeps the GUID, flags, address and DWORD count.
  d.Clear();
  EXPECT_EQ(0ul, d.GetCount());
  for (char* text : {d.GetName(), d.GetProjectName(), d.GetInstanceName(), d.GetInfoText()})
    EXPECT_STREQ("", text);
  EXPECT_EQ(1, d.HasGUID());
  EXPECT_EQ(5ul, d.GetFlags());
  EXPECT_EQ(0x0A0B0C0Dul, d.GetAddress());
  EXPECT_EQ(3ul, d.GetNumOfDWords());
}

TEST(DeviceDescription, LoadOfNullClearsAndKeepsNumbers) {
  DeviceDescription d = SampleDevice();
  // Loading from null returns null and leaves the object as Clear would.
  EXPECT_EQ(nullptr, d.Load(nullptr));
  EXPECT_EQ(0ul, d.GetCount());
  EXPECT_STREQ("", d.GetName());
  EXPECT_EQ(5ul, d.GetFlags());
}

TEST(DeviceDescription, SettersTakeTheirOwnText) {
  DeviceDescription d(T("Pump station"));
  // Passing the description's own name, or a pointer into it, must still work. For example, "Pump
  // station" + 5 leaves "station".
  d.SetName(d.GetName());
  EXPECT_STREQ("Pump station", d.GetName());
  d.SetName(d.GetName() + 5);
  EXPECT_STREQ("station", d.GetName());
  d.SetName(nullptr);
  EXPECT_STREQ("", d.GetName());
}

TEST(DeviceDescription, CopiesSurviveTheirSource) {
  // The source lives on the heap so that it can be destroyed before its copies are checked against
  // a separately built reference.
  auto source = std::make_unique<DeviceDescription>(SampleDevice());
  source->SetInfoText(T("info"));
  DeviceDescription assigned;
  assigned = *source;
  DeviceDescription constructed(*source);
  std::unique_ptr<DeviceDescription> duplicate(source->Duplicate());
  DeviceDescription reference = SampleDevice();
  reference.SetInfoText(T("info"));
  source.reset();
  for (DeviceDescription* d : {&assigned, &constructed, duplicate.get()})
    ExpectSameDevice(reference, *d, "copy");

  DeviceDescription& same = assigned;
  assigned = same;  // assigning to itself changes nothing
  ExpectSameDevice(reference, assigned, "self");
}

}  // namespace

// A loaded description keeps its descriptors, and a loaded enumeration its entries, in one
// block each; what is added later comes separately. Loaded objects of either kind (counts
// at and past the trusted load's room ahead, 16) must grow, copy, assign, swap and end as
// any other: the saved images tell the contents, the sanitizer runs any wrong release.
TEST(DeviceDescription, LoadedDescriptorsAndEntriesGrowAndCopy) {
  struct Case {
    unsigned descriptors;
    unsigned entries;
  } cases[] = {{1, 0}, {3, 3}, {16, 16}, {17, 17}, {40, 1}};
  for (const Case& c : cases) {
    for (bool checked : {false, true}) {
      SCOPED_TRACE(std::to_string(c.descriptors) + " descriptors, " + std::to_string(c.entries) +
                   " entries, " + (checked ? "checked" : "trusted"));
      ParameterEnum values;
      for (unsigned i = 0; i < c.entries; ++i)
        values.AddValue(static_cast<long>(i), T(i % 2 ? "a text longer than a room" : "short"));
      DeviceDescription built(T("Dev"), T("P"), 0);
      for (unsigned i = 0; i < c.descriptors; ++i) {
        // When there are entries, descriptor 0 holds the enumeration and the rest hold DINT
        // numbers.
        if (i == 0 && c.entries) {
          ParameterDesc choice(0, T("Mode"), &values, 0);
          built.AddParameter(&choice);
        } else {
          ParameterDesc number(static_cast<long>(i), T("N"), PT_DINT, T("unit"));
          built.AddParameter(&number);
        }
      }
      Bytes image = SaveImage(built, 0);
      DeviceDescription loaded;
      ASSERT_NE(nullptr, checked ? loaded.LoadChecked(image.data(), image.size())
                                 : loaded.Load(image.data()));
      EXPECT_EQ(image, SaveImage(loaded, 0));

      // Growth past the blocks, on both sides.
      ParameterDesc extra(99, T("Extra"), PT_LREAL, 0);
      built.AddParameter(&extra);
      // The same extra descriptor goes onto the built and the loaded description, so their images
      // must still agree after growing.
      loaded.AddParameter(&extra);
      if (c.entries) {
        // Descriptor 0 holds the enumeration whenever entries is non-zero, as built above, so it
        // can be cast down to add a value on each side.
        static_cast<ParameterEnum*>(built.GetParameter(0)->GetParameter())->AddValue(77, T("more"));
        static_cast<ParameterEnum*>(loaded.GetParameter(0)->GetParameter())
            ->AddValue(77, T("more"));
      }
      const Bytes grown = SaveImage(built, 0);
      EXPECT_EQ(grown, SaveImage(loaded, 0));

      DeviceDescription copy(loaded);
      EXPECT_EQ(grown, SaveImage(copy, 0));
      DeviceDescription assigned(T("other"));
      assigned = loaded;
      EXPECT_EQ(grown, SaveImage(assigned, 0));
      loaded = copy;  // the loaded blocks go, the copy's separate objects come
      EXPECT_EQ(grown, SaveImage(loaded, 0));

      DeviceDescription reloaded;  // a load over a loaded description ends its blocks first
      ASSERT_NE(nullptr, reloaded.LoadChecked(image.data(), image.size()));
      // The second load goes over a description that already holds loaded blocks, and it must
      // still give the original image.
      ASSERT_NE(nullptr, reloaded.Load(image.data()));
      EXPECT_EQ(image, SaveImage(reloaded, 0));
    }
  }
}
