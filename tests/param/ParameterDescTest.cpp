// ParameterDescTest.cpp - parameter descriptors: construction, images, the class chosen by
// the type code, copies.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ParamTestSupport.h"
#include "support/HeapProbe.h"

namespace {

TEST(ParamDesc, ImageOfASimpleDescriptor) {
  // Built with no comment, the descriptor reads its comment as empty; in the swapped image the
  // 4-byte fields are reversed and the name bytes are not.
  ParameterDesc d(7, T("Name"), PT_DINT);
  EXPECT_STREQ("", d.GetComment());
  EXPECT_EQ(22u, d.GetSize());
  EXPECT_EQ(ShowBytes(Hex("16000000 07000000 4E616D6500 00 04000000 00000000")),
            ShowBytes(SaveImage(d, 0)));
  EXPECT_EQ(ShowBytes(Hex("00000016 00000007 4E616D6500 00 00000004 00000000")),
            ShowBytes(SaveImage(d, 1)));
}

// Descriptors of every type code, through every constructor.
std::unique_ptr<ParameterDesc> MakeDesc(int code) {
  // Each branch uses one constructor form; the default branch uses the simple form for every other
  // code, including the codes outside 0 to 19 that the round trip also feeds in.
  ParameterDesc* d;
  switch (code) {
    case PT_SUBRANGE:
      d = new ParameterDesc(3, T("range"), -5L, 5L, T("c"));
      break;
    case PT_SUBRANGE_REAL:
      d = new ParameterDesc(3, T("real"), 0.5f, 1.5f, T("c"));
      break;
    case PT_SUBRANGE_LREAL:
      d = new ParameterDesc(3, T("lreal"), -1.0, 1e10, nullptr);
      break;
    case PT_ENUM: {
      // The descriptor keeps its own copy of the enumeration, as CopiesAreDeepAndIndependent
      // shows, so values may end with this block; its current value is 2.
      ParameterEnum values;
      values.AddValue(1, T("One"));
      values.AddValue(2, T("Two"));
      values.SetValue(T("two"));
      d = new ParameterDesc(3, T("enum"), &values, T("comment"));
      break;
    }
    default:
      d = new ParameterDesc(3, T("simple"), static_cast<ParameterType>(code), T("comment"));
      break;
  }
  Parameter* p = d->GetParameter();
  // A value other than the initial one is set, so the round trip checks values as well as types:
  // the string gets a text and the others go to Last.
  if (code == PT_STRING)
    p->SetValue(T("text"));
  else if (code != PT_ENUM)
    p->Last();
  // StepFirstLast shows that Last leaves REAL and LREAL values unchanged, so the real types get
  // 0.75, which also lies inside the 0.5 to 1.5 subrange.
  if (code == PT_SUBRANGE_REAL || code == PT_SUBRANGE_LREAL || code == PT_REAL || code == PT_LREAL)
    p->SetValue(T("0.75"));
  return std::unique_ptr<ParameterDesc>(d);
}

TEST(ParamDesc, RoundTripForEveryTypeCode) {
  // Codes -1 to 26 in both byte orders are each loaded into a descriptor that held another id,
  // name, comment and type, so Load must replace every one of them.
  for (int code = -1; code <= 26; ++code) {
    for (int swap = 0; swap < 2; ++swap) {
      SCOPED_TRACE(std::to_string(code) + (swap ? " swapped" : ""));
      std::unique_ptr<ParameterDesc> source = MakeDesc(code);
      Bytes image = SaveImage(*source, swap);
      ParameterDesc back(99, T("old"), PT_STRING, T("old"));
      EXPECT_EQ(image.data() + image.size(), back.Load(image.data(), swap));
      EXPECT_EQ(code, back.GetType());
      EXPECT_EQ(3, back.GetId());
      EXPECT_STREQ(source->GetName(), back.GetName());
      EXPECT_STREQ(source->GetComment(), back.GetComment());
      // Codes 0 to 19 compare equal to their source; the other codes compare unequal even to their
      // own round trip.
      if (code >= 0 && code <= 19) {
        EXPECT_EQ(1, back == *source);
      } else {
        EXPECT_EQ(0, back == *source);  // a code no class knows is unequal to everything
      }
      Parameter* p = back.GetParameter();
      EXPECT_EQ(std::string(source->GetParameter()->GetTypeText()), p->GetTypeText());
      EXPECT_EQ(std::string(source->GetParameter()->GetValueText()), p->GetValueText());
      // The class follows the code.
      EXPECT_EQ(code == PT_SUBRANGE, dynamic_cast<ParameterSubRange*>(p) != nullptr);
      EXPECT_EQ(code == PT_SUBRANGE_REAL, dynamic_cast<ParameterSubRangeReal*>(p) != nullptr);
      EXPECT_EQ(code == PT_SUBRANGE_LREAL, dynamic_cast<ParameterSubRangeLReal*>(p) != nullptr);
      EXPECT_EQ(code == PT_ENUM, dynamic_cast<ParameterEnum*>(p) != nullptr);
      EXPECT_EQ(code == PT_DEVICETABLE, dynamic_cast<ParameterDeviceTable*>(p) != nullptr);
      // Any code outside the span from PT_SUBRANGE to PT_ENUM, other than PT_DEVICETABLE and
      // including codes no class knows, gets a ParameterSimple.
      EXPECT_EQ((code < PT_SUBRANGE || code > PT_ENUM) && code != PT_DEVICETABLE,
                dynamic_cast<ParameterSimple*>(p) != nullptr);
      // The image saved again is the same.
      EXPECT_EQ(ShowBytes(image), ShowBytes(SaveImage(back, swap)));
    }
  }
}

// Code 25 belongs to no class, so its image is the code alone and Load stops 14 bytes in, leaving
// the last two bytes unread.
TEST(ParamDesc, UnknownCodeIsTheCodeAlone) {
  Bytes image = Hex("0E000000 01000000 00 00 19000000 AAAA");
  ParameterDesc d;
  EXPECT_EQ(image.data() + 14, d.Load(image.data()));
  EXPECT_EQ(25, d.GetType());
}

TEST(ParamDesc, TypeCodeConstructorMakesTheMatchingClass) {
  // Each descriptor's image loads back into the class that its code calls for, so the
  // constructor makes that class too.
  ParameterDesc range(1, T("r"), PT_SUBRANGE), list(1, T("e"), PT_ENUM);
  EXPECT_NE(nullptr, dynamic_cast<ParameterSubRange*>(range.GetParameter()));
  // A subrange built from the type code alone has the bounds 0 and 0.
  EXPECT_STREQ("(0..0)", range.GetParameter()->GetTypeText());
  ParameterEnum* e = dynamic_cast<ParameterEnum*>(list.GetParameter());
  ASSERT_NE(nullptr, e);
  e->AddValue(4, T("Four"));
  // Duplicate carries the added entry along; its text is the value text because the first entry
  // added also set the value.
  std::unique_ptr<ParameterDesc> dup(list.Duplicate());
  EXPECT_STREQ("Four", dup->GetParameter()->GetValueText());
}

TEST(ParamDesc, EqualityIgnoresNamesAndComments) {
  // a and b differ only in name and comment, and a and c only in id; equality compares the id and
  // the parameter.
  ParameterDesc a(5, T("a"), PT_INT, T("x")), b(5, T("b"), PT_INT, T("y")),
      c(6, T("a"), PT_INT, T("x"));
  EXPECT_EQ(1, a == b);
  EXPECT_EQ(0, a != b);
  EXPECT_EQ(0, a == c);
  // Once b's INT value is 1, the parameters differ, and so do the descriptors.
  b.GetParameter()->SetValue(T("1"));
  EXPECT_EQ(0, a == b);
  // An emptied descriptor holds no parameter.
  ParameterDesc empty1, empty2;
  empty1.Load(nullptr);
  EXPECT_EQ(nullptr, empty1.GetParameter());
  EXPECT_EQ(-1, empty1.GetId());
  EXPECT_STREQ("", empty1.GetName());
  // A default descriptor and an emptied one are unequal; once both are emptied they compare equal.
  EXPECT_EQ(0, empty1 == empty2);
  empty2.Load(nullptr);
  EXPECT_EQ(1, empty1 == empty2);
  // It still has a size and an image: that of a PT_NONE parameter.
  EXPECT_EQ(PT_NONE, empty1.GetType());
  EXPECT_EQ(14u, empty1.GetSize());
  Bytes image = SaveImage(empty1, 0);
  ParameterDesc back;
  back.Load(image.data());
  EXPECT_EQ(PT_NONE, back.GetType());
}

TEST(ParamDesc, CopiesAreDeepAndIndependent) {
  // The loop checks each copy, then changes its value and name; the checks after it show that the
  // source kept both.
  ParameterDesc source(9, T("name"), PT_STRING, T("comment"));
  source.GetParameter()->SetValue(T("value"));
  std::unique_ptr<ParameterDesc> dup(source.Duplicate());
  ParameterDesc copy(source);
  ParameterDesc assigned(1, T("x"), PT_DINT);
  assigned = source;
  for (ParameterDesc* d : {dup.get(), &copy, &assigned}) {
    EXPECT_EQ(1, *d == source);
    EXPECT_STREQ("name", d->GetName());
    EXPECT_STREQ("comment", d->GetComment());
    EXPECT_NE(source.GetParameter(), d->GetParameter());
    d->GetParameter()->SetValue(T("changed"));
    d->SetName(T("other"));
  }
  EXPECT_STREQ("value", source.GetParameter()->GetValueText());
  EXPECT_STREQ("name", source.GetName());
  // Self-assignment keeps the name set in the loop.
  assigned = assigned;
  EXPECT_STREQ("other", assigned.GetName());

  ParameterEnum values;
  values.AddValue(1, T("One"));
  {
    ParameterDesc d(1, T("e"), &values, nullptr);
    // Adding an entry to the descriptor's enumeration leaves values with its single entry and its
    // value text.
    static_cast<ParameterEnum*>(d.GetParameter())->AddValue(2, T("Two"));
  }
  EXPECT_EQ(1u, values.GetCount());
  EXPECT_STREQ("One", values.GetValueText());
}

TEST(ParamDesc, TextsAndIds) {
  ParameterDesc d;
  EXPECT_EQ(-1, d.GetId());
  EXPECT_EQ(PT_NONE, d.GetType());
  EXPECT_STREQ("", d.GetName());
  char name[] = "abc";
  // SetName copies the text, accepts a pointer into the current name and turns null into an empty
  // name.
  d.SetName(name);
  name[0] = 'x';
  EXPECT_STREQ("abc", d.GetName());
  d.SetName(d.GetName() + 1);
  EXPECT_STREQ("bc", d.GetName());
  d.SetName(nullptr);
  EXPECT_STREQ("", d.GetName());
  d.SetComment(T("c"));
  EXPECT_STREQ("c", d.GetComment());
  d.SetId(42);
  EXPECT_EQ(42, d.GetId());
  EXPECT_EQ(11u + 4u, d.GetSize());
}

TEST(ParamDesc, LoadOfNullEmptiesTheDescriptor) {
  ParameterDesc d(4, T("n"), PT_DINT, T("c"));
  // A null cursor keeps the id 4 but drops the parameter, name and comment; in
  // EqualityIgnoresNamesAndComments the emptied descriptor shows -1 only because it was default
  // constructed.
  EXPECT_EQ(nullptr, d.Load(nullptr, 1));
  EXPECT_EQ(4, d.GetId());
  EXPECT_EQ(nullptr, d.GetParameter());
  EXPECT_STREQ("", d.GetName());
  EXPECT_STREQ("", d.GetComment());
}

}  // namespace

namespace {

// Without memory for texts, a copy has them absent (a constructor cannot fail) and images
// stay well formed; a load fails instead of giving a descriptor with its texts lost. The
// texts are too long to be kept inside the descriptor, so they need heap blocks.
TEST(ParamDesc, TextsWithoutMemory) {
  ParameterDesc source(5, T("a rather long name"), PT_STRING, T("and a longer comment"));
  source.GetParameter()->SetValue(T("value"));
  Bytes image = SaveImage(source, 0);
  HeapProbe probe;
  HeapProbe::failAll() = true;
  // The copy constructor cannot report a failure, so the copy gets an empty name and an empty
  // string value but keeps a parameter; its swapped image is 15 bytes.
  ParameterDesc copy(source);
  EXPECT_STREQ("", copy.GetName());
  EXPECT_STREQ("", copy.GetParameter()->GetStringValue());
  EXPECT_EQ(15u, SaveImage(copy, 1).size());
  ParameterDesc loaded;
  // LoadChecked, given the image length, returns null and leaves a PT_NONE descriptor with an
  // empty name; plain Load also returns null.
  EXPECT_EQ(nullptr, loaded.LoadChecked(image.data(), image.size()));
  EXPECT_EQ(PT_NONE, loaded.GetType());
  EXPECT_STREQ("", loaded.GetName());
  EXPECT_EQ(nullptr, loaded.Load(image.data()));
  EXPECT_STREQ("", loaded.GetName());
  HeapProbe::failAll() = false;
  // The probe must have counted requests, since the long texts need heap blocks.
  EXPECT_GT(HeapProbe::requests(), 0);
}

}  // namespace
