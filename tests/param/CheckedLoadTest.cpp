// CheckedLoadTest.cpp - loading untrusted images: every truncation and corruption is refused
// without reading past the image, and leaves the object empty and usable.
#include <korutil/Parameter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParamTestSupport.h"
#include "param/ImageIO.h"
#include "param/ParamAccess.h"

namespace {

// Runs `load` on a heap copy of exactly `length` bytes, so that the sanitizers see any read
// past its end.
template <typename Load>
unsigned char* OnExactCopy(const Bytes& image, size_t length, Load load, unsigned char** start) {
  // The copy is kept in a static holder so that the cursor returned by `load` still points into
  // live memory when the caller compares it with `*start`; each call frees the previous copy.
  static std::unique_ptr<unsigned char[]> held;
  // At least one byte is allocated so that `*start` is a real pointer even for an empty image,
  // while only `length` bytes are filled and passed to `load`.
  held.reset(new unsigned char[length ? length : 1]);
  if (length) std::memcpy(held.get(), image.data(), length);
  *start = held.get();
  // Returns the load's result unchanged: an end cursor on success, or null when the image is
  // refused.
  return load(held.get(), static_cast<unsigned long>(length));
}

// One kind of object: how to make one with some state, load it checked, save it, and check
// that it is empty.
struct Subject {
  // Shown in `SCOPED_TRACE` output, so a failure names the object kind and its case.
  std::string name;
  // Builds a fresh image on each call, so every test starts from bytes that no earlier load has
  // touched.
  std::function<Bytes(int swap)> image;  // a valid image in the given byte order
  // Puts the shared object into a non-empty state before loading, so `expectEmpty` can only pass
  // if a refused load actually cleared it.
  std::function<unsigned char*(unsigned char*, unsigned long, int)> loadChecked;
  // Saving the loaded object again lets a test compare it byte for byte with the image it was
  // loaded from.
  std::function<Bytes(int swap)> saveLoaded;  // the loaded object's image
  std::function<void()> expectEmpty;
};

// Works for any class that `SaveImage` accepts and that has `GetType`.
template <typename P>
void ExpectEmptyParameter(P& p, ParameterType type) {
  EXPECT_EQ(type, p.GetType());
  // The image is always saved with swap 0, so the four-byte type code comes first and every later
  // byte must be zero.
  Bytes image = SaveImage(p, 0);
  // Type code then nothing but zero bytes: value zero, bounds zero, no entries, no text.
  for (size_t i = 4; i < image.size(); ++i) EXPECT_EQ(0, image[i]) << "byte " << i;
}

// The list is rebuilt on every call. Each subject's four lambdas share one object through a
// `shared_ptr`, so a load, the re-save and the empty check all see the same state.
std::vector<Subject> Subjects() {
  std::vector<Subject> out;

  // Elementary types, one per image layout.
  struct Simple {
    int type;
    const char* value;
  } simples[] = {{PT_BOOL, "1"},      {PT_INT, "-2"},       {PT_DINT, "100"},  {PT_LREAL, "1.5"},
                 {PT_STRING, "text"}, {PT_STRING, nullptr}, {PT_NONE, nullptr}};
  for (const Simple& s : simples) {
    // After a refused load this object is expected to still report `PT_STRING`, whatever the
    // image's own type was.
    auto target = std::make_shared<ParameterSimple>(PT_STRING);
    out.push_back(Subject{"simple " + std::to_string(s.type),
                          [s](int swap) {
                            ParameterSimple p(static_cast<ParameterType>(s.type));
                            // A null value leaves the parameter at its default, so the `PT_STRING,
                            // nullptr` case saves a string that was never set.
                            if (s.value) p.SetValue(T(s.value));
                            return SaveImage(p, swap);
                          },
                          [target](unsigned char* c, unsigned long n, int swap) {
                            *target = ParameterSimple(PT_STRING);
                            // "previous" must be gone after a refusal; `expectEmpty` checks that
                            // the string value is "".
                            target->SetStringValue(T("previous"));
                            return target->LoadChecked(c, n, swap);
                          },
                          [target](int swap) { return SaveImage(*target, swap); },
                          [target] {
                            ExpectEmptyParameter(*target, PT_STRING);
                            EXPECT_STREQ("", target->GetStringValue());
                          }});
  }

  auto range = std::make_shared<ParameterSubRange>();
  out.push_back(Subject{"subrange",
                        [](int swap) {
                          // The bounds -7 and 70 differ from the reset bounds 3 and 4, so a
                          // successful load must replace them.
                          ParameterSubRange p(-7, 70);
                          p.SetValue(T("33"));
                          return SaveImage(p, swap);
                        },
                        [range](unsigned char* c, unsigned long n, int swap) {
                          *range = ParameterSubRange(3, 4);
                          // The target starts with bounds 3 and 4, so the expected lower bound of
                          // 0 after a refusal proves the bounds were reset.
                          range->Last();
                          return range->LoadChecked(c, n, swap);
                        },
                        [range](int swap) { return SaveImage(*range, swap); },
                        [range] {
                          ExpectEmptyParameter(*range, PT_SUBRANGE);
                          EXPECT_EQ(0, range->GetLower());
                        }});

  auto real = std::make_shared<ParameterSubRangeReal>();
  out.push_back(Subject{"subrange real",
                        [](int swap) {
                          ParameterSubRangeReal p(0.5f, 2);
                          p.SetValue(T("1"));
                          return SaveImage(p, swap);
                        },
                        [real](unsigned char* c, unsigned long n, int swap) {
                          *real = ParameterSubRangeReal(3, 4);
                          return real->LoadChecked(c, n, swap);
                        },
                        [real](int swap) { return SaveImage(*real, swap); },
                        [real] { ExpectEmptyParameter(*real, PT_SUBRANGE_REAL); }});

  auto lreal = std::make_shared<ParameterSubRangeLReal>();
  out.push_back(Subject{"subrange lreal",
                        [](int swap) {
                          ParameterSubRangeLReal p(0.5, 2);
                          p.SetValue(T("1"));
                          return SaveImage(p, swap);
                        },
                        [lreal](unsigned char* c, unsigned long n, int swap) {
                          *lreal = ParameterSubRangeLReal(3, 4);
                          return lreal->LoadChecked(c, n, swap);
                        },
                        [lreal](int swap) { return SaveImage(*lreal, swap); },
                        [lreal] { ExpectEmptyParameter(*lreal, PT_SUBRANGE_LREAL); }});

  auto list = std::make_shared<ParameterEnum>();
  out.push_back(Subject{"enum",
                        [](int swap) {
                          ParameterEnum p;
                          p.AddValue(1, T("One"));
                          p.AddValue(2, nullptr);
                          p.AddValue(-3, T("Minus three"));
                          p.Last();
                          return SaveImage(p, swap);
                        },
                        [list](unsigned char* c, unsigned long n, int swap) {
                          *list = ParameterEnum();
                          // Gives the enum one entry before loading, so a count of 0 after a
                          // refusal proves that entry was dropped.
                          list->AddValue(9, T("previous"));
                          return list->LoadChecked(c, n, swap);
                        },
                        [list](int swap) { return SaveImage(*list, swap); },
                        [list] {
                          ExpectEmptyParameter(*list, PT_ENUM);
                          EXPECT_EQ(0u, list->GetCount());
                        }});

  auto entry = std::make_shared<EnumVal>();
  out.push_back(Subject{"enum entry",
                        [](int swap) {
                          EnumVal e(-5, T("entry"));
                          return SaveImage(e, swap);
                        },
                        [entry](unsigned char* c, unsigned long n, int swap) {
                          // Unlike the other subjects, the entry is set in place rather than
                          // replaced by a new object.
                          entry->Set(9, T("previous"));
                          return entry->LoadChecked(c, n, swap);
                        },
                        [entry](int swap) { return SaveImage(*entry, swap); },
                        [entry] {
                          // A refused entry load must leave value 0 and an empty text.
                          EXPECT_EQ(0, entry->GetValue());
                          EXPECT_STREQ("", entry->GetString());
                        }});

  // Descriptors around every parameter class.
  for (int code : {4, 10, 12, 14, 15, 25}) {  // DINT, STRING, two subranges, ENUM, unknown
    auto desc = std::make_shared<ParameterDesc>();
    out.push_back(Subject{"descriptor " + std::to_string(code),
                          [code](int swap) {
                            // Every descriptor gets id 12, name "name" and comment "comment"; only
                            // its parameter class changes with `code`.
                            ParameterDesc d(12, T("name"), static_cast<ParameterType>(code),
                                            T("comment"));
                            // Only the enum parameter is given an entry, so its image also has a
                            // list to truncate.
                            if (ParameterEnum* e = dynamic_cast<ParameterEnum*>(d.GetParameter()))
                              e->AddValue(4, T("Four"));
                            d.GetParameter()->Last();
                            d.GetParameter()->SetValue(T("abc"));
                            return SaveImage(d, swap);
                          },
                          [desc](unsigned char* c, unsigned long n, int swap) {
                            *desc = ParameterDesc(99, T("previous"), PT_STRING, T("previous"));
                            return desc->LoadChecked(c, n, swap);
                          },
                          [desc](int swap) { return SaveImage(*desc, swap); },
                          [desc] {
                            EXPECT_EQ(-1, desc->GetId());
                            EXPECT_STREQ("", desc->GetName());
                            EXPECT_STREQ("", desc->GetComment());
                            // Even a refused descriptor keeps a parameter object, so `GetType` can
                            // be called on it.
                            ASSERT_NE(nullptr, desc->GetParameter());
                            EXPECT_EQ(PT_NONE, desc->GetType());
                          }});
  }
  return out;
}

TEST(ParamCheckedLoad, WholeImagesLoadLikeTrustedOnes) {
  for (Subject& s : Subjects()) {
    for (int swap = 0; swap < 2; ++swap) {
      // Each subject is tried in both byte orders, with swap 0 and 1.
      SCOPED_TRACE(s.name + (swap ? " swapped" : ""));
      Bytes image = s.image(swap);
      unsigned char* start;
      unsigned char* end = OnExactCopy(
          image, image.size(),
          [&](unsigned char* c, unsigned long n) { return s.loadChecked(c, n, swap); }, &start);
      // A whole image must be read to its exact last byte.
      EXPECT_EQ(start + image.size(), end);
      EXPECT_EQ(ShowBytes(image), ShowBytes(s.saveLoaded(swap)));
      // Bytes after the image are left alone.
      Bytes longer = image;
      // Five extra 0xEE bytes follow the image. The load must still stop at the image's own length
      // and not take them as part of it.
      longer.resize(image.size() + 5, 0xEE);
      end = OnExactCopy(
          longer, longer.size(),
          [&](unsigned char* c, unsigned long n) { return s.loadChecked(c, n, swap); }, &start);
      EXPECT_EQ(start + image.size(), end);
    }
  }
}

TEST(ParamCheckedLoad, EveryTruncationIsRefused) {
  for (Subject& s : Subjects()) {
    for (int swap = 0; swap < 2; ++swap) {
      const Bytes image = s.image(swap);
      // Every prefix is tried, from 0 bytes up to one byte short of the whole image.
      for (size_t n = 0; n < image.size(); ++n) {
        SCOPED_TRACE(s.name + (swap ? " swapped" : "") + ", " + std::to_string(n) + " of " +
                     std::to_string(image.size()) + " bytes");
        unsigned char* start;
        EXPECT_EQ(nullptr, OnExactCopy(
                               image, n,
                               [&](unsigned char* c, unsigned long length) {
                                 return s.loadChecked(c, length, swap);
                               },
                               &start));
        // After each refusal the shared object must be empty again; the next prefix then starts by
        // loading into it anew.
        s.expectEmpty();
      }
      SCOPED_TRACE(s.name + " null cursor");
      // A null cursor with a full length must also be refused and must still clear the object.
      EXPECT_EQ(nullptr, s.loadChecked(nullptr, image.size(), swap));
      s.expectEmpty();
    }
  }
}

TEST(ParamCheckedLoad, CorruptImagesAreRefused) {
  struct Case {
    const char* what;
    const char* image;
    // Selects which static object in `load` reads the image.
    int kind;  // 0 ParameterSimple, 1 ParameterSubRange, 2 ParameterEnum, 3 ParameterDesc
  } cases[] = {
      {"text without its zero byte", "0A000000 616263", 0},
      {"a subrange image of another code", "04000000 01000000 02000000 03000000", 1},
      {"a count beyond the bytes left", "0F000000 00000000 FFFFFFFF 01000000 4100", 2},
      {"a count one more than the entries", "0F000000 00000000 02000000 01000000 4100", 2},
      {"an entry text without its zero byte", "0F000000 00000000 01000000 01000000 4142", 2},
      {"a descriptor size beyond the image", "17000000 01000000 00 00 04000000 05000000", 3},
      {"a descriptor size short of its parts", "0D000000 01000000 00 00 04000000 05000000", 3},
      {"a descriptor size below its fixed part", "03000000 01000000 00 00 04000000 05000000", 3},
      {"a name running past the stated size", "0A000000 01000000 41 42 43 00 00 00000000", 3},
      {"a parameter running past the stated size",
       "12000000 01000000 00 00 0F000000 00000000 01000000 01000000 4100", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes image = Hex(c.image);
    unsigned char* start;
    // The objects in `load` are static, so one object of each kind reads every case of that kind
    // in turn. The two-argument `LoadChecked` form is used here.
    auto load = [&](unsigned char* cursor, unsigned long length) -> unsigned char* {
      static ParameterSimple simple(PT_NONE);
      static ParameterSubRange range(1, 2);
      static ParameterEnum list;
      static ParameterDesc desc;
      switch (c.kind) {
        case 0:
          return simple.LoadChecked(cursor, length);
        case 1:
          return range.LoadChecked(cursor, length);
        case 2:
          return list.LoadChecked(cursor, length);
        default:
          return desc.LoadChecked(cursor, length);
      }
    };
    EXPECT_EQ(nullptr, OnExactCopy(image, image.size(), load, &start));
    // Descriptor cases are also read through the shared reader directly, to check the reader's
    // state and not only the call's result.
    if (c.kind == 3) {
      // The reader that a device description shares with its descriptors stays failed, so
      // nothing can read on past the refused descriptor.
      Bytes copy = image;
      // The reader is given the image's exact size and byte order 0, matching the `LoadChecked`
      // call above.
      KorImageReader reader(copy.data(), copy.size(), 0);
      ParameterDesc desc;
      EXPECT_FALSE(KorParamAccess::ReadDesc(desc, reader));
      EXPECT_TRUE(reader.Failed());
      // A refused descriptor leaves no bytes for a later reader to take.
      EXPECT_EQ(0u, reader.Remaining());
    }
  }
  // The valid neighbours of the descriptor cases load.
  Bytes valid = Hex("16000000 01000000 00 00 04000000 05000000");
  valid[0] = 0x12;
  ParameterDesc desc;
  EXPECT_EQ(valid.data() + valid.size(), desc.LoadChecked(valid.data(), valid.size()));
  // The DINT value 5 read from the image comes back as the text "5".
  EXPECT_STREQ("5", desc.GetParameter()->GetValueText());
}

TEST(ParamCheckedLoad, WorksThroughTheBaseClassForEveryClass) {
  ParameterEnum source;
  source.AddValue(3, T("Three"));
  // The source is saved with swap 1, so the load through the base reference must also use the
  // swapped byte order.
  Bytes image = SaveImage(source, 1);
  ParameterEnum target;
  Parameter& base = target;
  // The call goes through a `Parameter&` reference, yet it must fill the enum's entries.
  EXPECT_EQ(image.data() + image.size(), base.LoadChecked(image.data(), image.size(), 1));
  EXPECT_EQ(1u, target.GetCount());
  EXPECT_STREQ("Three", target.GetValueText());
}

TEST(ParamCheckedLoad, NestingHasALimit) {
  Bytes image(16, 0);
  KorImageReader checked(image.data(), image.size(), 0);
  // Exactly `kMaxDepth` levels can be entered, and the next `Enter` fails.
  for (int i = 0; i < KorImageReader::kMaxDepth; ++i) ASSERT_TRUE(checked.Enter());
  EXPECT_FALSE(checked.Enter());
  std::int32_t value;
  // The 16 zero bytes would be enough for an `int32`, so this failure comes only from the reader's
  // earlier failed `Enter`.
  EXPECT_FALSE(checked.GetI32(value));  // a failed reader stays failed
  // A reader built without a length can enter one level more than `kMaxDepth`.
  KorImageReader trusted(image.data(), 0);
  for (int i = 0; i <= KorImageReader::kMaxDepth; ++i) ASSERT_TRUE(trusted.Enter());
}

}  // namespace
