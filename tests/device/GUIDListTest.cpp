// GUIDListTest.cpp - GUIDs collected by value and found again.
#include <korutil/Device.h>

#include <gtest/gtest.h>

#include <cstring>

#include "support/HeapProbe.h"

namespace {

// Everything is zeroed except Data1 and the last byte of Data4, so two GUIDs differ only in the
// fields a test sets.
GUID Make(unsigned int data1, unsigned char last = 0) {
  GUID guid;
  std::memset(&guid, 0, sizeof guid);
  guid.Data1 = data1;
  guid.Data4[7] = last;
  return guid;
}

TEST(DeviceGUIDList, NewListIsEmpty) {
  GUIDList list;
  GUID any = Make(1);
  // A new list has count 0, Get gives null for an index with no entry, and Find gives -1 on a
  // miss.
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(nullptr, list.Get(0));
  EXPECT_EQ(-1, list.Find(any));
}

TEST(DeviceGUIDList, KeepsOrderAndDuplicates) {
  GUIDList list;
  GUID a = Make(1), b = Make(1, 9), c = Make(3);
  list.Add(a);
  list.Add(b);
  list.Add(a);
  for (int i = 0; i < 40; ++i) {  // past several growth steps
    GUID g = Make(100 + i);
    list.Add(g);
  }
  list.Add(c);
  // Three entries, then forty, then c make 44. Find gives the first equal entry, so a is found at
  // 0 and its repeat at 2 is never reported; Get of -1 or of the count gives null.
  EXPECT_EQ(44, list.GetCount());
  EXPECT_EQ(0, list.Find(a));
  EXPECT_EQ(1, list.Find(b)) << "GUIDs that differ only in the last byte are different";
  EXPECT_EQ(43, list.Find(c));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(100u + i, list.Get(3 + i)->Data1);
  EXPECT_EQ(nullptr, list.Get(-1));
  EXPECT_EQ(nullptr, list.Get(list.GetCount()));
}

TEST(DeviceGUIDList, AddingAnEntryOfTheSameList) {
  GUIDList list;
  for (unsigned int i = 1; i <= 4; ++i) {
    GUID g = Make(i);
    list.Add(g);
  }
  list.Add(*list.Get(2));  // the array grows while the argument lies in it
  ASSERT_EQ(5, list.GetCount());
  // The copy of entry 2 must hold Data1 3 even though the list grows while the argument points
  // into it.
  EXPECT_EQ(3u, list.Get(4)->Data1);
}

TEST(DeviceGUIDList, FromText) {
  GUIDList list;
  list.Add(const_cast<char*>("{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}"));
  list.Add(const_cast<char*>("1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F80"));   // 35 characters
  list.Add(const_cast<char*>("1A2B3C4D-5E6F+7081-92A3-B4C5D6E7F809"));  // refused after Data1
  list.Add(static_cast<char*>(nullptr));
  // Each text adds an entry, even a malformed one or null. Only the braced, complete text fills
  // every field; the short one and null give GUIDs equal to the zeroed one; the one with a wrong
  // separator keeps Data1 and leaves Data2 zero.
  ASSERT_EQ(4, list.GetCount());
  EXPECT_EQ(0x1A2B3C4Du, list.Get(0)->Data1);
  EXPECT_EQ(0x5E6F, list.Get(0)->Data2);
  EXPECT_EQ(0x09, list.Get(0)->Data4[7]);
  GUID zero = Make(0);
  EXPECT_EQ(0, std::memcmp(&zero, list.Get(1), sizeof zero));
  EXPECT_EQ(0x1A2B3C4Du, list.Get(2)->Data1);
  EXPECT_EQ(0, list.Get(2)->Data2);
  EXPECT_EQ(0, std::memcmp(&zero, list.Get(3), sizeof zero));
  GUID parsed = *list.Get(0);
  EXPECT_EQ(0, list.Find(parsed));
  // Two entries equal the zeroed GUID, and Find reports the first of them, at index 1.
  EXPECT_EQ(1, list.Find(zero));
}

TEST(DeviceGUIDList, ClearAndReuse) {
  GUIDList list;
  GUID a = Make(7);
  list.Add(a);
  list.Clear();
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(-1, list.Find(a));
  list.Add(a);
  EXPECT_EQ(1, list.GetCount());
  EXPECT_EQ(0, list.Find(a));
}

// Assignment drops the old entry b, and copies made by construction or assignment keep their two
// entries after the source is cleared and destroyed.
TEST(DeviceGUIDList, CopiesAreIndependent) {
  GUID a = Make(1), b = Make(2);
  GUIDList copy;
  GUIDList constructed;
  {
    GUIDList source;
    source.Add(a);
    source.Add(b);
    copy.Add(b);  // replaced by the assignment
    copy = source;
    GUIDList second(source);
    constructed = second;
    source.Clear();
    EXPECT_EQ(2, copy.GetCount());
  }
  EXPECT_EQ(2, copy.GetCount());
  EXPECT_EQ(0, copy.Find(a));
  EXPECT_EQ(1, copy.Find(b));
  EXPECT_EQ(2, constructed.GetCount());

  GUIDList back;
  back = copy;
  copy.Clear();
  EXPECT_EQ(2, back.GetCount());
  // Self-assignment keeps both entries; assignment from an empty list empties the target.
  back = back;
  EXPECT_EQ(2, back.GetCount());
  GUIDList empty;
  back = empty;
  EXPECT_EQ(0, back.GetCount());
}

TEST(DeviceGUIDList, OutOfMemory) {
  GUIDList list;
  GUID a = Make(1);
  list.Add(a);
  GUIDList other;
  HeapProbe heap;
  // With every allocation refused, repeated Adds may fill only room the list already had, and
  // every entry kept is still a; assignment into other yields an empty list, not part of one.
  HeapProbe::failAll() = true;
  for (int i = 0; i < 10; ++i) list.Add(a);
  EXPECT_GE(list.GetCount(), 1);
  EXPECT_LE(list.GetCount(), 4) << "only the room already there is used";
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(1u, list.Get(i)->Data1);
  other = list;
  EXPECT_EQ(0, other.GetCount());
}

}  // namespace
