// CatalogDiffTest.cpp - diff on pairs of catalogues that differ in one thing each.
#include "tests/tools/CatalogFixtures.h"
#include "tools/CatalogDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Dereferences GetDevice without a check, so callers pass only positions the pump catalogue has: 0
// for P-101 and 1 for P-201.
DeviceDescription& Device(DeviceTable& table, unsigned long index) {
  return *table.GetDevice(index);
}

// Walks from the device to its parameter entry and then to the parameter itself, returning a
// reference so cases can cast it to the concrete kind (ParameterSubRange, ParameterEnum,
// ParameterDeviceTable).
Parameter& Param(DeviceTable& table, unsigned long device, unsigned long index) {
  return *table.GetDevice(device)->GetParameter(index)->GetParameter();
}

// Ends each change line with a newline, so an empty change list gives an empty string and a single
// change gives exactly one terminated line to compare.
std::string Lines(const std::vector<CatalogChange>& changes) {
  std::string lines;
  for (const CatalogChange& change : changes) lines += ChangeLine(change) + "\n";
  return lines;
}

// Each case makes one edit to the second of two equal pump catalogues and expects exactly one
// line, so no edit may ripple into further reported changes.
TEST(ToolsCatalogDiff, OneDifferenceGivesOneLine) {
  struct Case {
    const char* what;
    std::function<void(DeviceTable&)> change;
    const char* line;
  } cases[] = {
      {"value", [](DeviceTable& t) { Param(t, 0, 0).SetValue(const_cast<char*>("2000")); },
       "Pump[Plant1:P-101]/Speed: value 1500 -> 2000\n"},
      {"nested value",
       [](DeviceTable& t) {
         // Parameter 3 of the first pump is the nested Valves table; the cast yields null if that
         // parameter were another kind, so the case depends on the fixture's order.
         auto* valves = dynamic_cast<ParameterDeviceTable*>(&Param(t, 0, 3));
         valves->GetDeviceTable()->GetDevice(0)->GetParameter(0)->GetParameter()->SetValue(
             const_cast<char*>("False"));
       },
       "Pump[Plant1:P-101]/Valves/Valve[Plant1:V-7]/Open: value True -> False\n"},
      {"GUID",
       [](DeviceTable& t) {
         // Fields go Data1=1, Data2=2, Data3=3, then eight Data4 bytes 4..11, giving
         // 00000001-0002-0003-0405-060708090A0B; P-201 was built without a GUID, hence "none" on
         // the old side.
         GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
         Device(t, 1).SetGUID(guid);
       },
       "Pump[Plant2:P-201]: GUID none -> {00000001-0002-0003-0405-060708090A0B}\n"},
      {"flags", [](DeviceTable& t) { Device(t, 0).SetFlags(0x10, 1); },
       "Pump[Plant1:P-101]: flags 16#00000005 -> 16#00000015\n"},
      {"address", [](DeviceTable& t) { Device(t, 0).SetAddress(13); },
       "Pump[Plant1:P-101]: address 12 -> 13\n"},
      {"info", [](DeviceTable& t) { Device(t, 0).SetInfoText(const_cast<char*>("spare")); },
       "Pump[Plant1:P-101]: info feed pump -> spare\n"},
      {"bounds",
       [](DeviceTable& t) { dynamic_cast<ParameterSubRange&>(Param(t, 0, 0)).Set(0, 4000); },
       "Pump[Plant1:P-101]/Speed: bounds (0..3000) -> (0..4000)\n"},
      {"entries",
       [](DeviceTable& t) {
         // Entry 2 is appended after 0 and 1, and the line lists every entry on both sides rather
         // than just the added one.
         dynamic_cast<ParameterEnum&>(Param(t, 0, 1)).AddValue(2, const_cast<char*>("Hand"));
       },
       "Pump[Plant1:P-101]/Mode: entries 0=Off, 1=Auto -> 0=Off, 1=Auto, 2=Hand\n"},
      {"type",
       [](DeviceTable& t) {
         // The old pointer is taken before RemoveDevice so it can still be deleted once the table
         // no longer lists it.
         DeviceDescription* old = t.GetDevice(1);
         t.RemoveDevice(1ul);
         delete old;
         // The replacement keeps P-201's device name, project and instance, so the diff pairs it
         // with the old device and reports only Speed's type (DINT to INT), not a removal and an
         // addition.
         DeviceDescription other(const_cast<char*>("Pump"), const_cast<char*>("Plant2"),
                                 const_cast<char*>("P-201"));
         AddSimple(other, 1, "Speed", PT_INT, "99");
         // Appended to a one-device table, it lands at position 1 where the old P-201 was, so no
         // move is reported.
         t.AddDevice(&other);
       },
       "Pump[Plant2:P-201]/Speed: type DINT -> INT\n"},
      {"parameter added", [](DeviceTable& t) { AddSimple(Device(t, 1), 2, "Temp", PT_REAL, "20"); },
       "Pump[Plant2:P-201]/Temp: parameter added (#2)\n"},
      {"device added",
       [](DeviceTable& t) {
         // P-202 matches no device in the first catalogue and carries no parameters, so only its
         // addition at position 2, after both pumps, is reported.
         DeviceDescription extra(const_cast<char*>("Pump"), const_cast<char*>("Plant2"),
                                 const_cast<char*>("P-202"));
         t.AddDevice(&extra);
       },
       "Pump[Plant2:P-202]: device added (position 2)\n"},
      {"device removed",
       [](DeviceTable& t) {
         // P-201 then has no partner in the second catalogue and is reported at the position it
         // had in the first.
         DeviceDescription* old = t.GetDevice(1);
         t.RemoveDevice(1ul);
         delete old;
       },
       "Pump[Plant2:P-201]: device removed (position 1)\n"},
      {"device moved",
       [](DeviceTable& t) {
         // Removing position 0 and appending the same device swaps the order; the expected output
         // names only P-101's move, not P-201's shift from 1 to 0.
         DeviceDescription* first = t.GetDevice(0);
         t.RemoveDevice(0ul);
         t.AddDevice(first);
         delete first;
       },
       "Pump[Plant1:P-101]: device moved position 0 -> position 1\n"},
  };
  // Both catalogues are rebuilt for each case so edits never pile up between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceTable before, after;
    MakePumpCatalog(before);
    MakePumpCatalog(after);
    // Confirms that two fresh builds compare equal, so any line after the edit comes from the edit
    // alone.
    EXPECT_TRUE(DiffCatalogs(before, after, CodePage::Cp1252).empty());
    c.change(after);
    EXPECT_EQ(c.line, Lines(DiffCatalogs(before, after, CodePage::Cp1252)));
  }
}

// A device found by GUID keeps its pairing when it is renamed; a REAL that the 10-digit
// text does not tell apart shows its bits.
TEST(ToolsCatalogDiff, RenamesAndCloseValues) {
  DeviceTable before, after;
  MakePumpCatalog(before);
  MakePumpCatalog(after);
  // The renamed device's path already shows the new name, "Feed", and the name change is the only
  // line reported for it.
  Device(after, 0).SetName(const_cast<char*>("Feed"));
  // 0.1 and 0.10000000000000002 are neighbouring doubles whose bits end in 9A and 9B; both print
  // as 0.1, so the hex is what makes the line readable.
  AddSimple(Device(before, 1), 5, "r", PT_LREAL, "0.1");
  AddSimple(Device(after, 1), 5, "r", PT_LREAL, "0.10000000000000002");
  EXPECT_EQ(
      "Feed[Plant1:P-101]: name Pump -> Feed\n"
      "Pump[Plant2:P-201]/r: value 0.1 (16#3FB999999999999A) -> 0.1 (16#3FB999999999999B)\n",
      Lines(DiffCatalogs(before, after, CodePage::Cp1252)));
}

}  // namespace
