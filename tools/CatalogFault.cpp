// CatalogFault.cpp - where bytes that are not a device catalogue go wrong.
#include "tools/CatalogFault.h"

#include "tools/CatalogLoad.h"

namespace {

const CatalogForm kForms[4] = {{false, false}, {true, false}, {false, true}, {true, true}};

}  // namespace

std::string CatalogFaultMessage(const std::string& bytes, const std::string& name,
                                const FormChoice& choice, const std::string& loadError,
                                size_t* offset) {
  *offset = std::string::npos;
  if (bytes.empty()) return loadError;
  // Name the place in the form that reads furthest; of two that stop at the same place, the
  // one whose device count is the smaller is the likelier form.
  std::string fault;
  size_t furthest = 0;
  unsigned long fewest = 0;
  bool any = false;
  CatalogForm best;
  for (const CatalogForm& f : kForms) {
    if (!choice.Allows(f)) continue;
    size_t reached;
    unsigned long count;
    const std::string why = ImageFault(bytes, f, &reached, &count);
    if (why.empty()) continue;  // reads whole: the failure was an ambiguity
    if (!any || reached > furthest || (reached == furthest && count < fewest)) {
      fault = why, furthest = reached, fewest = count, best = f, any = true;
    }
  }
  if (!any) return loadError;
  *offset = furthest;
  return name + " is not a device catalogue: " + fault + " (read as " + FormText(best) + ")";
}
