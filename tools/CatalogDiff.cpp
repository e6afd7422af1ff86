// CatalogDiff.cpp - the differences between two catalogues, by path.
#include "tools/CatalogDiff.h"

#include "tools/CatalogPath.h"
#include "tools/GuidText.h"
#include "tools/ParameterValue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

namespace {

// A null text becomes "", so a missing text and an empty one compare equal and never produce a
// change.
std::string Bytes(const char* text) { return text ? text : ""; }

// Masks to the low 32 bits so a wider unsigned long still prints as eight hex digits: 255 gives
// "16#000000FF".
std::string Hex32(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "16#%08lX", value & 0xFFFFFFFFul);
  return text;
}

// The GUID's raw bytes as a key, which may contain NUL bytes; std::string compares them by length.
// A device without a GUID gives "", which Pair treats as no key at that level.
std::string GuidKey(DeviceDescription& device) {
  if (!device.HasGUID()) return "";
  const GUID guid = device.GetGUID();
  return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
}

// Pairs items of two lists by keys, most specific key first. `key(side, index, level)`
// gives the key of an item at a level ("" when the item has none at that level).
void Pair(size_t countA, size_t countB, int levels,
          const std::function<std::string(int, size_t, int)>& key, std::vector<long>* partnerOfA,
          std::vector<long>* partnerOfB) {
  // -1 marks an unpaired item. Each later level sees only the items that earlier levels left free,
  // so a more specific key always wins over a looser one.
  partnerOfA->assign(countA, -1);
  partnerOfB->assign(countB, -1);
  for (int level = 0; level < levels; ++level) {
    std::unordered_map<std::string, std::vector<size_t>> waiting;  // free items of A by key
    // Walking A backwards stores equal-key indices in descending order. For A items 2 and 5 with
    // key k the list is [5,2], so the first B item with k takes 2 and the next takes 5; duplicates
    // pair in order.
    for (size_t i = countA; i-- > 0;) {
      if ((*partnerOfA)[i] >= 0) continue;
      std::string k = key(0, i, level);
      if (!k.empty()) waiting[k].push_back(i);  // reversed, so back() is the first
    }
    // No free A item has a key at this level, so scanning B cannot pair anything.
    if (waiting.empty()) continue;
    for (size_t j = 0; j < countB; ++j) {
      if ((*partnerOfB)[j] >= 0) continue;
      const std::string k = key(1, j, level);
      if (k.empty()) continue;
      auto found = waiting.find(k);
      // Every A item with this key is already taken. Extra B items with the key stay free for the
      // looser levels.
      if (found == waiting.end() || found->second.empty()) continue;
      const size_t i = found->second.back();
      found->second.pop_back();
      (*partnerOfA)[i] = static_cast<long>(j);
      (*partnerOfB)[j] = static_cast<long>(i);
    }
  }
}

// The pairs (in the first list's order) that keep their order against the others: the
// longest increasing run of partners. The rest moved.
std::vector<bool> Kept(const std::vector<long>& partnerOfA) {
  // Only paired items take part; unpaired items of A stay false in the result.
  std::vector<size_t> pairs;
  for (size_t i = 0; i < partnerOfA.size(); ++i)
    if (partnerOfA[i] >= 0) pairs.push_back(i);
  // Patience method for the longest increasing run. Partners are distinct because each B item
  // pairs once, so lower_bound keeps tails strictly increasing.
  std::vector<long> tails;        // smallest partner ending a run of each length
  std::vector<size_t> tailIndex;  // which pair that is
  std::vector<long> previous(pairs.size(), -1);
  for (size_t p = 0; p < pairs.size(); ++p) {
    const long value = partnerOfA[pairs[p]];
    const size_t at =
        static_cast<size_t>(std::lower_bound(tails.begin(), tails.end(), value) - tails.begin());
    if (at == tails.size()) {
      tails.push_back(value);
      tailIndex.push_back(p);
    } else {
      tails[at] = value;
      tailIndex[at] = p;
    }
    // Links each pair to the pair that ended the run one shorter at that moment. For partners
    // [2,0,1]: 2 starts tails, 0 replaces it, 1 appends with previous = pair 1. Walking back keeps
    // items 1 and 2, and item 0 is moved.
    previous[p] = at > 0 ? static_cast<long>(tailIndex[at - 1]) : -1;
  }
  std::vector<bool> kept(partnerOfA.size(), false);
  // With no pairs at all, every entry stays false.
  long p = tailIndex.empty() ? -1 : static_cast<long>(tailIndex.back());
  while (p >= 0) {
    kept[pairs[static_cast<size_t>(p)]] = true;
    p = previous[static_cast<size_t>(p)];
  }
  return kept;
}

// Walks two tables and their nested tables, appending to the caller's vector. m_page turns each
// reported value into printable text.
class Differ {
public:
  Differ(CodePage page, std::vector<CatalogChange>* out) : m_page(page), m_out(out) {}

  void Tables(DeviceTable& a, DeviceTable& b, const std::string& prefix, int depth);

private:
  void Add(const std::string& path, const std::string& change, const std::string& before,
           const std::string& after) {
    m_out->push_back({path, change, before, after});
  }
  // Compares the raw bytes before conversion, so two texts differ exactly when their bytes do,
  // even if they print alike.
  void Text(const std::string& path, const char* change, const char* before, const char* after) {
    const std::string x = Bytes(before), y = Bytes(after);
    if (x != y) Add(path, change, Printable(x, m_page), Printable(y, m_page));
  }
  void Devices(DeviceDescription& a, DeviceDescription& b, const std::string& path, int depth);
  void Parameters(ParameterDesc& a, ParameterDesc& b, const std::string& path, int depth);
  std::string ValueText(Parameter& p) { return Printable(Bytes(p.GetValueText()), m_page); }

  CodePage m_page;
  std::vector<CatalogChange>* m_out;
};

// Saves the whole device image and reads the 4 bytes at offset 4, in machine order. An image
// shorter than 8 bytes gives 0.
uint32_t Reserved(DeviceDescription& device) {
  std::vector<unsigned char> image(device.GetSize());
  device.Save(image.data(), 0);
  uint32_t word = 0;
  if (image.size() >= 8) std::memcpy(&word, image.data() + 4, 4);  // after the size field
  return word;
}

void Differ::Tables(DeviceTable& a, DeviceTable& b, const std::string& prefix, int depth) {
  // Nesting deeper than 64 tables is silently not compared.
  if (depth > 64) return;
  const size_t countA = a.GetCount(), countB = b.GetCount();
  auto key = [&](int side, size_t index, int level) -> std::string {
    DeviceDescription& d = *(side == 0 ? a : b).GetDevice(static_cast<unsigned long>(index));
    const std::string guid = GuidKey(d), name = Bytes(d.GetName()),
                      project = Bytes(d.GetProjectName()), instance = Bytes(d.GetInstanceName());
    // A NUL separator keeps fields from running together: ("ab","c") and ("a","bc") give different
    // keys.
    const std::string sep(1, '\0');
    switch (level) {
      case 0:
        return guid.empty() ? "" : guid + sep + name + sep + project + sep + instance;
      case 1:
        return guid.empty() || instance.empty() ? "" : guid + sep + instance;
      case 2:
        // The leading separator makes this key never empty. Devices with no GUID and no names
        // still pair here, in order.
        return sep + name + sep + project + sep + instance;
      case 3:
        return guid;
      default:
        return instance.empty() ? "" : name + sep + instance;
    }
  };
  std::vector<long> partnerOfA, partnerOfB;
  // Five levels, matching the five cases of key; Kept then judges order on A's side only.
  Pair(countA, countB, 5, key, &partnerOfA, &partnerOfB);
  const std::vector<bool> kept = Kept(partnerOfA);
  for (size_t i = 0; i < countA; ++i) {
    DeviceDescription& da = *a.GetDevice(static_cast<unsigned long>(i));
    if (partnerOfA[i] < 0) {
      // A removal is labelled from the first table, and a paired device from the second.
      Add(prefix + DeviceLabel(da, m_page), "device removed", "position " + std::to_string(i), "");
      continue;
    }
    const size_t j = static_cast<size_t>(partnerOfA[i]);
    DeviceDescription& db = *b.GetDevice(static_cast<unsigned long>(j));
    const std::string path = prefix + DeviceLabel(db, m_page);
    // A move is reported before the device's field changes, and additions come after the whole
    // walk of A, in B's order.
    if (!kept[i])
      Add(path, "device moved", "position " + std::to_string(i), "position " + std::to_string(j));
    Devices(da, db, path, depth);
  }
  for (size_t j = 0; j < countB; ++j)
    if (partnerOfB[j] < 0)
      Add(prefix + DeviceLabel(*b.GetDevice(static_cast<unsigned long>(j)), m_page), "device added",
          "", "position " + std::to_string(j));
}

void Differ::Devices(DeviceDescription& a, DeviceDescription& b, const std::string& path,
                     int depth) {
  Text(path, "name", a.GetName(), b.GetName());
  Text(path, "project", a.GetProjectName(), b.GetProjectName());
  Text(path, "instance", a.GetInstanceName(), b.GetInstanceName());
  Text(path, "info", a.GetInfoText(), b.GetInfoText());
  // Compares the raw keys, so gaining or losing a GUID also counts as a change.
  if (GuidKey(a) != GuidKey(b))
    Add(path, "GUID", a.HasGUID() ? GuidToText(a.GetGUID()) : "none",
        b.HasGUID() ? GuidToText(b.GetGUID()) : "none");
  if (a.GetFlags() != b.GetFlags()) Add(path, "flags", Hex32(a.GetFlags()), Hex32(b.GetFlags()));
  if (a.GetAddress() != b.GetAddress())
    Add(path, "address", std::to_string(a.GetAddress()), std::to_string(b.GetAddress()));
  if (a.GetNumOfDWords() != b.GetNumOfDWords())
    Add(path, "DWORDs", std::to_string(a.GetNumOfDWords()), std::to_string(b.GetNumOfDWords()));
  const uint32_t ra = Reserved(a), rb = Reserved(b);
  if (ra != rb) Add(path, "reserved", Hex32(ra), Hex32(rb));

  const size_t countA = a.GetCount(), countB = b.GetCount();
  // The id text is never empty, so parameters with equal ids always pair by level 1. An empty name
  // gives no key at level 2. Parameter order is never judged, so reordering alone reports nothing.
  auto key = [&](int side, size_t index, int level) -> std::string {
    ParameterDesc& p = *(side == 0 ? a : b).GetParameter(static_cast<unsigned long>(index));
    const std::string id = std::to_string(p.GetId()), name = Bytes(p.GetName());
    switch (level) {
      case 0:
        return id + std::string(1, '\0') + name;
      case 1:
        return id;
      default:
        return name;
    }
  };
  std::vector<long> partnerOfA, partnerOfB;
  Pair(countA, countB, 3, key, &partnerOfA, &partnerOfB);
  auto name = [&](ParameterDesc& p) { return path + "/" + Printable(Bytes(p.GetName()), m_page); };
  for (size_t i = 0; i < countA; ++i) {
    ParameterDesc& pa = *a.GetParameter(static_cast<unsigned long>(i));
    if (partnerOfA[i] < 0) {
      Add(name(pa), "parameter removed", "#" + std::to_string(pa.GetId()), "");
      continue;
    }
    ParameterDesc& pb = *b.GetParameter(static_cast<unsigned long>(partnerOfA[i]));
    Parameters(pa, pb, name(pb), depth);
  }
  for (size_t j = 0; j < countB; ++j)
    if (partnerOfB[j] < 0) {
      ParameterDesc& pb = *b.GetParameter(static_cast<unsigned long>(j));
      Add(name(pb), "parameter added", "", "#" + std::to_string(pb.GetId()));
    }
}

// "value=text" pairs in list order, for example "0=Off, 1=On", or "none" when the list is empty.
// Reordered entries therefore count as a difference.
std::string EntriesText(ParameterEnum& list, CodePage page) {
  std::string text;
  for (unsigned long i = 0; i < list.GetCount(); ++i)
    text += (i ? ", " : "") + std::to_string(list.GetValue(i)->GetValue()) + "=" +
            Printable(Bytes(list.GetValue(i)->GetString()), page);
  return text.empty() ? "none" : text;
}

void Differ::Parameters(ParameterDesc& a, ParameterDesc& b, const std::string& path, int depth) {
  // Can differ only for pairs matched by name alone.
  if (a.GetId() != b.GetId()) Add(path, "id", std::to_string(a.GetId()), std::to_string(b.GetId()));
  Text(path, "name", a.GetName(), b.GetName());
  Text(path, "comment", a.GetComment(), b.GetComment());
  Parameter* x = a.GetParameter();
  Parameter* y = b.GetParameter();
  // Without both value objects, only id, name and comment are compared.
  if (!x || !y) return;
  const int tx = x->GetType(), ty = y->GetType();
  auto typeText = [&](Parameter& p) {
    const std::string name = TypeName(p.GetType());
    return name.empty() ? "code " + std::to_string(p.GetType()) : name;
  };
  // With different types the values are compared only as text, and nested tables are not entered.
  if (tx != ty) {
    Add(path, "type", typeText(*x), typeText(*y));
    if (tx != PT_DEVICETABLE && ty != PT_DEVICETABLE) {
      const std::string vx = ValueText(*x), vy = ValueText(*y);
      if (vx != vy) Add(path, "value", vx, vy);
    }
    return;
  }
  // Bounds and entries belong to the type: shown by the library's type text.
  if (tx == PT_SUBRANGE || tx == PT_SUBRANGE_REAL || tx == PT_SUBRANGE_LREAL) {
    const std::string bx = Bytes(x->GetTypeText()), by = Bytes(y->GetTypeText());
    bool differ = bx != by;
    if (!differ) {
      // The texts round to 10 digits: compare the stored bounds themselves.
      std::vector<unsigned char> ix(x->GetSize()), iy(y->GetSize());
      x->Save(ix.data(), 0);
      y->Save(iy.data(), 0);
      // Skips the first 4 + width bytes before comparing, so only the rest of the image counts. A
      // size mismatch alone is enough.
      const size_t width = ValueWidth(static_cast<ParameterType>(tx));
      differ = ix.size() != iy.size() || std::memcmp(ix.data() + 4 + width, iy.data() + 4 + width,
                                                     ix.size() - 4 - width) != 0;
    }
    if (differ) Add(path, "bounds", bx, by);
  }
  if (tx == PT_ENUM) {
    ParameterEnum* lx = dynamic_cast<ParameterEnum*>(x);
    ParameterEnum* ly = dynamic_cast<ParameterEnum*>(y);
    if (lx && ly) {
      const std::string ex = EntriesText(*lx, m_page), ey = EntriesText(*ly, m_page);
      if (ex != ey) Add(path, "entries", ex, ey);
    }
  }
  // A table's differences come from recursing one level deeper under "path/"; a table has no value
  // to compare.
  if (tx == PT_DEVICETABLE) {
    ParameterDeviceTable* nx = dynamic_cast<ParameterDeviceTable*>(x);
    ParameterDeviceTable* ny = dynamic_cast<ParameterDeviceTable*>(y);
    if (nx && ny) Tables(*nx->GetDeviceTable(), *ny->GetDeviceTable(), path + "/", depth + 1);
    return;
  }
  bool same;
  // Strings compare by their text. Other types compare the 8-byte buffers filled by
  // ReadValueBytes.
  if (tx == PT_STRING) {
    same = Bytes(x->GetStringValue()) == Bytes(y->GetStringValue());
  } else {
    unsigned char vx[8], vy[8];
    ReadValueBytes(*x, vx);
    ReadValueBytes(*y, vy);
    same = std::memcmp(vx, vy, 8) == 0;
  }
  if (same) return;
  std::string before = ValueText(*x), after = ValueText(*y);
  // Prints the value's width bytes from the highest index down. With width 4 and bytes 01 02 03 04
  // it appends " (16#04030201)".
  if (before == after) {
    // Values that the 10-digit text does not tell apart: show their bits as well.
    unsigned char vx[8], vy[8];
    ReadValueBytes(*x, vx);
    ReadValueBytes(*y, vy);
    auto bits = [&](const unsigned char* v) {
      std::string hex = " (16#";
      const unsigned int width = ValueWidth(static_cast<ParameterType>(tx));
      char digit[4];
      for (unsigned int k = width; k-- > 0;) {
        std::snprintf(digit, sizeof digit, "%02X", v[k]);
        hex += digit;
      }
      return hex + ")";
    };
    before += bits(vx);
    after += bits(vy);
  }
  Add(path, "value", before, after);
}

}  // namespace

// Starts at depth 0 with an empty prefix. A device's own changes and its nested ones follow it in
// the first table's order.
std::vector<CatalogChange> DiffCatalogs(DeviceTable& first, DeviceTable& second, CodePage page) {
  std::vector<CatalogChange> changes;
  Differ differ(page, &changes);
  differ.Tables(first, second, "", 0);
  return changes;
}

// An addition or removal shows its one nonempty side in parentheses, for example "Dev/P: parameter
// added (#7)". Every other change reads "PATH: change BEFORE -> AFTER".
std::string ChangeLine(const CatalogChange& change) {
  if (change.change == "device added" || change.change == "device removed" ||
      change.change == "parameter added" || change.change == "parameter removed")
    return change.path + ": " + change.change + " (" +
           (change.before.empty() ? change.after : change.before) + ")";
  return change.path + ": " + change.change + " " + change.before + " -> " + change.after;
}
