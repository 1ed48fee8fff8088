// The random index of one source: which groups it holds, in which order, and
// its bytes: the record count, the 61-byte records, then every entry.
#include "random/RandomIndex.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Platform.h"
#include "random/GatheredWrites.h"
#include "random/RandomGroups.h"

namespace {

bool IsTemplate(const GroupSlot& slot) { return std::strchr(slot.record.name, ':') != nullptr; }

// Renames "Default:" and collects the groups that reach the index, in
// creation order. Returns how many there are.
int CollectRetainedGroups(std::array<int, kMaxRandomGroups>& order) {
  int retained = 0;
  for (int index = 0; index < GroupCount(); ++index) {
    RandomGroup& record = GroupAt(index).record;
    if (IsTemplate(GroupAt(index))) {
      if (CompareRandomNames(record.name, kDefaultTemplateName) != 0) continue;
      std::memset(record.name, 0, sizeof record.name);
      std::memcpy(record.name, kDefaultIndexName, std::strlen(kDefaultIndexName));
    }
    order[retained++] = index;
  }
  return retained;
}

std::uint32_t EntryCount(const RandomGroup& record) {
  std::uint32_t total = 0;
  for (int list = 0; list < kRandomListCount; ++list) total += record.counts[list];
  return total;
}

void WriteRecords(OutputFile* index, const int* order, int retained) {
  auto offset = static_cast<std::uint32_t>(RandomEntriesOffset(static_cast<std::size_t>(retained)));
  for (int position = 0; position < retained; ++position) {
    RandomGroup& record = GroupAt(order[position]).record;
    record.entriesOffset = offset;
    offset += sizeof(RandomEntry) * EntryCount(record);
    WriteBytes(index, &record, sizeof record);
  }
}

// The entries of every group, gathered into large writes.
void WriteEntries(OutputFile* index, const int* order, int retained) {
  GatheredWrites gathered;
  StartGathering(gathered, index);
  for (int position = 0; position < retained; ++position) {
    const GroupSlot& slot = GroupAt(order[position]);
    for (int list = 0; list < kRandomListCount; ++list) {
      std::uint16_t count = slot.record.counts[list];
      if (count != 0) Gather(gathered, slot.lists[list].entries, count * sizeof(RandomEntry));
    }
  }
  FinishGathering(gathered);
}

}  // namespace

void WriteRandomIndex(OutputFile* index) {
  std::array<int, kMaxRandomGroups> order{};
  int retained = CollectRetainedGroups(order);
  // Only retained groups are sorted, so a group whose name begins with byte
  // 0xFF can never be pushed out of the index by a dropped template.
  std::stable_sort(order.begin(), order.begin() + retained, [](int left, int right) {
    return CompareRandomNames(GroupAt(left).record.name, GroupAt(right).record.name) < 0;
  });
  const auto recordCount = static_cast<RandomGroupCount>(retained);
  WriteBytes(index, &recordCount, sizeof recordCount);
  WriteRecords(index, order.data(), retained);
  WriteEntries(index, order.data(), retained);
}
