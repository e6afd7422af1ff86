// TextRoomTest.cpp - texts and parameters kept inside their objects (descriptions,
// descriptors, enumeration entries) behave exactly as heap copies do, on both sides of the
// room's size: setting, replacing with a part of themselves, copying, exchanging, images.
#include <korutil/Device.h>
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DeviceTestSupport.h"

namespace {

// Lengths around the rooms' capacities (11 and 15 characters and the zero byte), and a
// long one.
const char* const kTexts[] = {"",
                              "x",
                              "eleven char",
                              "twelve chars",
                              "fifteen chars..",
                              "sixteen chars...",
                              "seventeen chars..",
                              "a text of forty characters, far too long"};

std::string Of(const char* text) { return text ? text : ""; }

TEST(TextRoom, DescriptionTextsOfEveryLength) {
  for (const char* a : kTexts) {
    for (const char* b : kTexts) {
      SCOPED_TRACE(std::string("a=\"") + a + "\" b=\"" + b + "\"");
      auto source = std::make_unique<DeviceDescription>(T(a), T(b), T(a));
      source->SetInfoText(T(b));
      ParameterDesc desc(3, T(a), PT_STRING, T(b));
      desc.GetParameter()->SetValue(T(b));
      source->AddParameter(&desc);
      const unsigned long size = source->GetSize();
      EXPECT_EQ(40ul + 2 * (Of(a).size() + Of(b).size() + 2) + desc.GetSize(), size);

      // Assignment builds aside and exchanges contents; the texts must follow their object.
      DeviceDescription assigned(T(b), T(a), T(b));
      assigned = *source;
      DeviceDescription constructed(*source);
      std::unique_ptr<DeviceDescription> duplicate(source->Duplicate());
      Bytes image(size);
      ASSERT_EQ(image.data() + size, source->Save(image.data(), 1));
      DeviceDescription loaded;
      ASSERT_EQ(image.data() + size, loaded.LoadChecked(image.data(), size, 1));
      source.reset();

      for (DeviceDescription* d : {&assigned, &constructed, duplicate.get(), &loaded}) {
        EXPECT_STREQ(a, d->GetName());
        EXPECT_STREQ(b, d->GetProjectName());
        EXPECT_STREQ(a, d->GetInstanceName());
        EXPECT_STREQ(b, d->GetInfoText());
        ParameterDesc* p = d->GetParameter(0);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(a, p->GetName());
        EXPECT_STREQ(b, p->GetComment());
        EXPECT_STREQ(b, p->GetParameter()->GetStringValue());
        EXPECT_EQ(size, d->GetSize());
        Bytes again(size);
        d->Save(again.data(), 1);
        EXPECT_EQ(image, again);
      }
    }
  }
}

// A setter given a part of the object's own text, for texts inside and outside the room,
// and moves between the two.
TEST(TextRoom, SettersTakePartsOfTheirOwnTexts) {
  struct Case {
    const char* start;
    int skip;  // characters of the current text to skip
    const char* expected;
  };
  const Case cases[] = {
      {"fifteen chars..", 0, "fifteen chars.."},
      {"fifteen chars..", 8, "chars.."},
      {"a text of forty characters, far too long", 10, "forty characters, far too long"},
      {"a text of forty characters, far too long", 28, "far too long"},  // heap to room
      {"sixteen chars...", 1, "ixteen chars..."},                        // heap to room
      {"twelve chars", 1, "welve chars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " skip " + std::to_string(c.skip));
    DeviceDescription d(T(c.start), T(c.start));
    d.SetName(d.GetName() + c.skip);
    d.SetProjectName(d.GetName());
    EXPECT_STREQ(c.expected, d.GetName());
    EXPECT_STREQ(c.expected, d.GetProjectName());
    d.SetInfoText(d.GetProjectName());
    d.SetProjectName(T("other"));
    EXPECT_STREQ(c.expected, d.GetInfoText());

    ParameterDesc desc(1, T(c.start), PT_DINT, T(c.start));
    desc.SetName(desc.GetName() + c.skip);
    desc.SetComment(desc.GetName());
    EXPECT_STREQ(c.expected, desc.GetName());
    EXPECT_STREQ(c.expected, desc.GetComment());

    EnumVal entry(1, T(c.start));
    entry.Set(2, entry.GetString() + c.skip);
    EXPECT_STREQ(c.expected, entry.GetString());
    EnumVal copied(entry);
    entry.Set(3, T("gone"));
    EXPECT_STREQ(c.expected, copied.GetString());
    EXPECT_EQ(5ul + std::string(c.expected).size(), copied.GetSize());
  }
}

// Descriptors keep their parameter inside themselves; assignment must still copy before it
// lets the old parameter go, also when the source lives inside that parameter, and every
// class must survive being moved between the room and the heap by repeated assignment.
TEST(TextRoom, DescriptorAssignmentAcrossClasses) {
  ParameterEnum modes;
  modes.AddValue(1, T("On"));
  modes.AddValue(2, T("an entry text longer than its room"));
  DeviceTable catalogue = MakeNestedCatalogue();
  ParameterDeviceTable table;
  table.AddDevice(catalogue.GetDevice(0));

  std::vector<std::unique_ptr<ParameterDesc>> sources;
  sources.emplace_back(new ParameterDesc(1, T("dint"), PT_DINT, 0));
  sources.emplace_back(new ParameterDesc(2, T("lreal range"), -1.5, 2.5, T("bounds")));
  sources.emplace_back(new ParameterDesc(3, T("modes"), &modes, T("a long comment for the heap")));
  sources.emplace_back(new ParameterDesc(4, T("table"), &table, 0));
  sources.emplace_back(new ParameterDesc(5, T("text"), PT_STRING, 0));
  sources.back()->GetParameter()->SetValue(T("value"));

  ParameterDesc target;
  for (int round = 0; round < 3; ++round) {
    for (auto& source : sources) {
      SCOPED_TRACE(source->GetName());
      target = *source;
      EXPECT_TRUE(target == *source);
      EXPECT_STREQ(source->GetName(), target.GetName());
      EXPECT_STREQ(source->GetComment(), target.GetComment());
      EXPECT_EQ(source->GetSize(), target.GetSize());
      ParameterDesc copy(target);
      EXPECT_EQ(SaveImage(target, 0), SaveImage(copy, 0));
    }
  }

  // The source is a descriptor of a device inside the target's own device table.
  ParameterDesc outer(*sources[3]);
  auto* inner = static_cast<ParameterDeviceTable*>(outer.GetParameter());
  ParameterDesc* nested = inner->GetDevice(0)->GetParameter(0);
  ASSERT_NE(nullptr, nested);
  ParameterDesc expected(*nested);
  outer = *nested;
  EXPECT_TRUE(outer == expected);
  EXPECT_STREQ(expected.GetName(), outer.GetName());
  EXPECT_EQ(SaveImage(expected, 1), SaveImage(outer, 1));
}

}  // namespace
