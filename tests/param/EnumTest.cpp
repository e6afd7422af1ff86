// EnumTest.cpp - enumeration entries and enumerated parameters.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ParamTestSupport.h"

namespace {

// The current value, read through the image (the interface has no getter for it).
long Current(ParameterEnum& p) {
  // SaveImage with flag 0 writes the image in plain byte order, and its bytes 4 to 7 hold the
  // current value; the tests below also write a start value at that offset and load it back.
  Bytes image = SaveImage(p, 0);
  int value;
  // The value is read into an int and widened on return, so a stored negative value keeps its
  // sign.
  std::memcpy(&value, image.data() + 4, 4);
  return value;
}

// The entries are added in this order, so index 0 is 10 "Low" and index 1 is 20 "High"; the first
// AddValue also makes 10 the current value, as AddFindAndLookups checks.
class ParamEnumLowHigh : public ::testing::Test {
protected:
  void SetUp() override {
    p.AddValue(10, T("Low"));
    p.AddValue(20, T("High"));
  }
  ParameterEnum p;
};

// On an empty enumeration each step, jump and set, even with a null text, must leave the value at
// 0; a lookup miss reports the count, which here is 0.
TEST(ParamEnum, NewAndEmpty) {
  ParameterEnum p;
  EXPECT_EQ(0u, p.GetCount());
  EXPECT_STREQ("ENUM", p.GetTypeText());
  EXPECT_STREQ("No entries available!", p.GetValueText());
  p.Inc(1);
  p.First();
  p.Last();
  p.SetValue(T("x"));
  p.SetValue(nullptr);
  EXPECT_EQ(0, Current(p));
  EXPECT_EQ(nullptr, p.GetValue(0));
  EXPECT_EQ(0u, p.Find(T("x")));
}

TEST(ParamEnum, AddFindAndLookups) {
  ParameterEnum p;
  // AddValue returns the new count, and only the first entry added sets the current value.
  EXPECT_EQ(1u, p.AddValue(10, T("Low")));
  EXPECT_EQ(10, Current(p));
  EXPECT_EQ(2u, p.AddValue(20, T("High")));
  EXPECT_EQ(10, Current(p));
  // Duplicate values are accepted: Find by value and GetValueByVal stop at the first match, index
  // 0 "Low", and a miss gives the count 3 or null.
  EXPECT_EQ(3u, p.AddValue(10, T("Again")));
  EXPECT_EQ(0u, p.Find(10L));
  EXPECT_STREQ("Low", p.GetValueByVal(10)->GetString());
  EXPECT_EQ(3u, p.Find(99L));
  EXPECT_EQ(nullptr, p.GetValueByVal(99));
  // Text lookup ignores case, so "hIGH" finds index 1; a null text is a miss and returns the
  // count.
  EXPECT_EQ(1u, p.Find(T("hIGH")));
  EXPECT_EQ(3u, p.Find(static_cast<char*>(nullptr)));
  // Entries never move while the list grows.
  EnumVal* first = p.GetValue(0);
  for (int i = 0; i < 100; ++i) p.AddValue(100 + i, T("more"));
  EXPECT_EQ(first, p.GetValue(0));
  // 3 entries plus 100 gives 103, and the last one added is at index 102.
  EXPECT_EQ(103u, p.GetCount());
  EXPECT_STREQ("more", p.GetValue(102)->GetString());
}

// SetValue takes an entry's text with case ignored, or the number itself as text; GetValueText
// then shows the entry's own spelling, "Low".
TEST_F(ParamEnumLowHigh, SetValueByText) {
  p.SetValue(T("HIGH"));
  EXPECT_EQ(20, Current(p));
  p.SetValue(T("20"));
  EXPECT_EQ(20, Current(p));
  p.SetValue(T("low"));
  EXPECT_STREQ("Low", p.GetValueText());
  // With two entries a miss returns 2, and index 2 is past the end, so GetValue gives null.
  EXPECT_EQ(2u, p.Find(T("x")));
  EXPECT_EQ(nullptr, p.GetValue(2));
}

TEST_F(ParamEnumLowHigh, Stepping) {
  struct Case {
    long start;
    long step;
    long after;
  } cases[] = {
      {20, 1, 10}, {10, -1, 20}, {10, 5, 10}, {20, -5, 20}, {10, 1, 20},
      {99, 1, 10}, {99, -1, 20}, {99, 0, 10}, {10, 0, 10},
  };
  // Stepping goes by position and does not wrap modulo the count: a step past the last entry lands
  // on the first, and a step before the first lands on the last. So 10 (index 0) + 5 aims past the
  // end and gives 10, and 20 - 5 gives 20; a value with no entry moves to the first entry for +1
  // or 0 and to the last for -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.step));
    // Setting the value through an image lets it be one that no entry has.
    p.First();
    Bytes image = SaveImage(p, 0);
    std::memcpy(image.data() + 4, &c.start, 4);
    // Loading the image brings back the same two entries and takes the written start value as it
    // is, whether or not an entry has it.
    p.Load(image.data());
    p.Inc(c.step);
    EXPECT_EQ(c.after, Current(p));
  }
  p.Last();
  EXPECT_EQ(20, Current(p));
  p.First();
  EXPECT_EQ(10, Current(p));
}

// Five entries, 0, 10, 20, 30 and 40, all with the text "e", so setting by text picks index 0.
TEST(ParamEnum, StepPastEitherEndOfFive) {
  ParameterEnum p;
  for (int i = 0; i < 5; ++i) p.AddValue(i * 10, T("e"));
  p.SetValue(T("e"));  // the first entry "e"
  p.Inc(3);
  EXPECT_EQ(30, Current(p));
  // Index 3 + 4 = 7 is past index 4, so the step lands on the first entry, 0, and not on index 2.
  p.Inc(4);
  EXPECT_EQ(0, Current(p));
  p.Inc(1);
  // Inc(1) moves to index 1, then 1 - 4 = -3 is before the first entry, so the step lands on the
  // last, 40.
  p.Inc(-4);
  EXPECT_EQ(40, Current(p));
}

TEST_F(ParamEnumLowHigh, ValueWithoutEntryAndClear) {
  Bytes image = SaveImage(p, 0);
  const int ninetyNine = 99;
  std::memcpy(image.data() + 4, &ninetyNine, 4);
  p.Load(image.data());
  EXPECT_STREQ("No entries available!", p.GetValueText());
  p.SetValue(T("High"));
  // Clear drops the entries but keeps the current value 20; the next AddValue sets the value
  // again, as the first entry of a new enumeration does.
  p.Clear();
  EXPECT_EQ(20, Current(p));
  EXPECT_EQ(0u, p.GetCount());
  EXPECT_STREQ("No entries available!", p.GetValueText());
  p.AddValue(5, T("Five"));
  EXPECT_EQ(5, Current(p));
  // An entry with a null text reads as "" and is found by Find(""), at index 1; Find("five") still
  // ignores case and gives 0.
  p.AddValue(6, nullptr);
  p.Last();
  EXPECT_STREQ("", p.GetValueText());
  EXPECT_EQ(0u, p.Find(T("five")));
  EXPECT_EQ(1u, p.Find(T("")));
}

TEST(ParamEnum, ImagesInBothOrders) {
  ParameterEnum p;
  p.AddValue(1, T("On"));
  EXPECT_EQ(19u, p.GetSize());
  EXPECT_EQ(ShowBytes(Hex("0F000000 01000000 01000000 01000000 4F6E00")),
            ShowBytes(SaveImage(p, 0)));
  // Swap 1 reverses each 4-byte field, while the text bytes stay in order.
  EXPECT_EQ(ShowBytes(Hex("0000000F 00000001 00000001 00000001 4F6E00")),
            ShowBytes(SaveImage(p, 1)));
  ParameterEnum empty;
  EXPECT_EQ(ShowBytes(Hex("0F000000 00000000 00000000")), ShowBytes(SaveImage(empty, 0)));

  // The image's value stands, even when the entries carry others.
  const char* images[2] = {"0F000000 07000000 02000000 01000000 4100 02000000 4200",
                           "0000000F 00000007 00000002 00000001 4100 00000002 4200"};
  // Loading replaces every entry, so the old 99 entry is gone, and takes the value 7 from the
  // image although no entry has it; Load returns the cursor just past the image.
  for (int swap = 0; swap < 2; ++swap) {
    ParameterEnum loaded;
    loaded.AddValue(99, T("old"));
    Bytes image = Hex(images[swap]);
    EXPECT_EQ(image.data() + image.size(), loaded.Load(image.data(), swap));
    EXPECT_EQ(7, Current(loaded));
    EXPECT_EQ(2u, loaded.GetCount());
    EXPECT_STREQ("B", loaded.GetValue(1)->GetString());
    EXPECT_EQ(nullptr, loaded.GetValueByVal(99));
  }
  ParameterEnum cleared;
  cleared.AddValue(3, T("x"));
  // A null cursor returns null and empties the entry list, yet the current value 3 stays.
  EXPECT_EQ(nullptr, cleared.Load(nullptr));
  EXPECT_EQ(0u, cleared.GetCount());
  EXPECT_EQ(3, Current(cleared));
}

TEST_F(ParamEnumLowHigh, CopiesAreIndependent) {
  p.SetValue(T("High"));
  std::unique_ptr<ParameterEnum> dup(p.Duplicate());
  ParameterEnum copy(p);
  ParameterEnum assigned;
  assigned.AddValue(1, T("gone"));
  assigned = p;
  // Duplicate, copy construction and assignment over an enumeration with an entry of its own each
  // give an equal copy with its own entries: the pointers differ, and changes made through the
  // copy leave p as it was.
  for (ParameterEnum* c : {dup.get(), &copy, &assigned}) {
    EXPECT_EQ(1, *c == p);
    EXPECT_EQ(20, Current(*c));
    ASSERT_EQ(2u, c->GetCount());
    EXPECT_STREQ("Low", c->GetValue(0)->GetString());
    EXPECT_NE(p.GetValue(0), c->GetValue(0));
    c->AddValue(30, T("Extra"));
    c->GetValue(0)->Set(11, T("Changed"));
  }
  EXPECT_EQ(2u, p.GetCount());
  EXPECT_STREQ("Low", p.GetValue(0)->GetString());
  // Self-assignment keeps the three entries: the two copied and the one added in the loop.
  assigned = assigned;
  EXPECT_EQ(3u, assigned.GetCount());
  // Entries take no part in equality.
  ParameterEnum other;
  other.AddValue(20, T("Twenty"));
  // other has a different entry text but the same current value, 20, and compares equal.
  EXPECT_EQ(1, other == p);
}

TEST(ParamEnumVal, EntryBasicsAndImage) {
  char text[] = "abc";
  // The entry copies the text, so changing the array afterwards leaves "abc".
  EnumVal e(-2, text);
  text[0] = 'x';
  EXPECT_STREQ("abc", e.GetString());
  EXPECT_EQ(8u, e.GetSize());
  EXPECT_EQ(ShowBytes(Hex("FEFFFFFF 61626300")), ShowBytes(SaveImage(e, 0)));
  EXPECT_EQ(ShowBytes(Hex("FFFFFFFE 61626300")), ShowBytes(SaveImage(e, 1)));
  // A default entry has the value 0 and an empty text, not null.
  EnumVal none;
  EXPECT_STREQ("", none.GetString());
  EXPECT_EQ(ShowBytes(Hex("00000000 00")), ShowBytes(SaveImage(none, 0)));
  Bytes image = SaveImage(e, 1);
  // The swapped image loads back with the swap flag set, and Load returns the cursor 8 bytes on.
  EXPECT_EQ(image.data() + 8, none.Load(image.data(), 1));
  EXPECT_EQ(-2, none.GetValue());
  EXPECT_STREQ("abc", none.GetString());
  // Unlike ParameterEnum, an entry given a null cursor returns null and keeps its value and text.
  EXPECT_EQ(nullptr, none.Load(nullptr));
  EXPECT_STREQ("abc", none.GetString());
  EnumVal copy(e);
  EnumVal assigned;
  assigned = e;
  // Set with a null text empties only this entry; the copy and the assigned entry keep their own
  // "abc".
  e.Set(5, nullptr);
  EXPECT_STREQ("", e.GetString());
  EXPECT_STREQ("abc", copy.GetString());
  EXPECT_STREQ("abc", assigned.GetString());
  assigned.Set(1, assigned.GetString() + 1);  // a part of its own text
  EXPECT_STREQ("bc", assigned.GetString());
}

// A loaded enumeration keeps the entries it read in one block: it must still grow, be
// assigned over, copied and loaded over like one built entry by entry (the sanitizer runs
// catch a wrong release; the images tell the contents).
TEST(ParamEnum, LoadedEntriesGrowAndAreReplaced) {
  for (unsigned entries : {1u, 4u, 16u, 17u, 33u}) {
    SCOPED_TRACE(entries);
    ParameterEnum built;
    // Every third entry, starting at i = 0, gets the long text and the others get "E".
    for (unsigned i = 0; i < entries; ++i)
      built.AddValue(static_cast<long>(i) - 3, T(i % 3 ? "E" : "an entry past its room"));
    const Bytes image = SaveImage(built, 1);
    ParameterEnum loaded;
    // Load takes a non-const cursor, hence the cast; the loaded enumeration, and a copy of it,
    // must save to the same bytes.
    ASSERT_NE(nullptr, loaded.Load(const_cast<unsigned char*>(image.data()), 1));
    EXPECT_EQ(image, SaveImage(loaded, 1));
    ParameterEnum copy(loaded);
    EXPECT_EQ(image, SaveImage(copy, 1));
    // Both enumerations grow by 20 entries and must stay byte for byte equal, so a list that
    // started from a load grows like a built one.
    for (int k = 0; k < 20; ++k) {
      built.AddValue(100 + k, T("added"));
      loaded.AddValue(100 + k, T("added"));
    }
    EXPECT_EQ(SaveImage(built, 1), SaveImage(loaded, 1));
    loaded = copy;
    EXPECT_EQ(image, SaveImage(loaded, 1));
    // Loading twice into the same object replaces the first load's entries each time.
    ASSERT_NE(nullptr, copy.Load(const_cast<unsigned char*>(image.data()), 1));
    ASSERT_NE(nullptr, copy.Load(const_cast<unsigned char*>(image.data()), 1));
    EXPECT_EQ(image, SaveImage(copy, 1));
  }
}

}  // namespace
