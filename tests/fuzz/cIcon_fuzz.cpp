// Feeds arbitrary bytes to the icon and cursor reader. A load either fails
// with the document cleared and its type restored, or gives a document that
// saves and reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/cIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cIcon doc;
  doc.SetResourceType(rtCursor);
  if (!doc.LoadFromMemory(data, size)) {
    if (doc.Count() != 0 || doc.ResourceType() != rtCursor) std::abort();
    return 0;
  }
  std::vector<uint8_t> saved, again;
  if (doc.Count() < 1 || !doc.SaveToMemory(saved)) std::abort();
  cIcon back;
  if (!back.LoadFromMemory(saved.data(), saved.size()) || !back.SaveToMemory(again) || again != saved) std::abort();
  return 0;
}
