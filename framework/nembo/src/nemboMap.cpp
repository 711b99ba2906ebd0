// The hash map of pointer-sized keys and values, with chained buckets.
#include <cstdint>

#include "cii/mem.h"
#include "containers.h"

namespace {

// Only zero or non-zero matters to the map, so no ordering is needed.
int defaultCompare(const void* a, const void* b) { return a != b; }
// Dropping the low two bits puts keys 4 to 7 on the same hash, 1, while 0x1000 and 0x1004 give
// 1024 and 1025, which fall in buckets 6 and 7 of 509.
unsigned int defaultHash(const void* key) {
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(key) >> 2);
}

int bucketCountFor(int sizeHint) {
  static const int primes[] = {509, 1021, 2053, 4093, 8191, 16381, 32771, 65521};
  // The table is ascending, so the last prime below the hint wins. The test is strict: 1021 still
  // gives 509, 1022 gives 1021, and 0 or a negative hint keeps 509.
  int chosen = primes[0];
  for (int prime : primes)
    if (prime < sizeHint) chosen = prime;
  return chosen;
}

// The hash is unsigned, so the remainder cannot be negative and the index stays within the
// buckets.
NemboMapEntry** chainOf(NemboMap* map, const void* key) { return &map->buckets[map->hash(key) % map->bucketCount]; }

// The link that points at the key's entry (the chain's end link when absent).
NemboMapEntry** linkTo(NemboMap* map, const void* key) {
  // Returning the link rather than the entry lets nemboMap_remove splice out the first entry of a
  // chain and a later one in the same way.
  NemboMapEntry** link = chainOf(map, key);
  while (*link && map->compare((*link)->key, key) != 0) link = &(*link)->link;
  return link;
}

}  // namespace

NemboMap* nemboMap_new(int sizeHint, NemboMapCompare compare, NemboMapHash hash) {
  int bucketCount = bucketCountFor(sizeHint);
  // Zeroed memory makes each chain head null and length 0.
  auto* map = static_cast<NemboMap*>(CALLOC(1, sizeof(NemboMap) + bucketCount * sizeof(NemboMapEntry*)));
  if (map == nullptr) return nullptr;
  map->bucketCount = bucketCount;
  map->compare = compare ? compare : defaultCompare;
  map->hash = hash ? hash : defaultHash;
  // The chain heads begin directly after the header in the same block, so buckets must not be
  // freed separately.
  map->buckets = reinterpret_cast<NemboMapEntry**>(map + 1);
  return map;
}

void* nemboMap_get(NemboMap* map, const void* key) {
  if (map == nullptr) return nullptr;
  NemboMapEntry* entry = *linkTo(map, key);
  return entry ? entry->value : nullptr;
}

void* nemboMap_put(NemboMap* map, const void* key, void* value) {
  if (map == nullptr) return nullptr;
  if (NemboMapEntry* entry = *linkTo(map, key)) {
    void* previous = entry->value;
    // Only the value changes. The entry keeps its first key pointer, even when `compare` found a
    // different pointer equal, so that first key must stay usable.
    entry->value = value;
    return previous;
  }
  auto* entry = static_cast<NemboMapEntry*>(ALLOC(sizeof(NemboMapEntry)));
  if (entry == nullptr) return nullptr;
  // New entries go to the front of the chain, so the old head becomes the entry's link before the
  // head is replaced.
  NemboMapEntry** chain = chainOf(map, key);
  *entry = NemboMapEntry{*chain, key, value};
  *chain = entry;
  ++map->length;
  return nullptr;
}

void* nemboMap_remove(NemboMap* map, const void* key) {
  if (map == nullptr) return nullptr;
  NemboMapEntry** link = linkTo(map, key);
  NemboMapEntry* entry = *link;
  if (entry == nullptr) return nullptr;
  *link = entry->link;
  void* value = entry->value;
  FREE(entry);
  --map->length;
  return value;
}

int nemboMap_size(NemboMap* map) { return map ? map->length : 0; }

// Removing what was handed to `release` keeps a later nemboMap_free from
// handing the same values over a second time.
void nemboMap_clear(NemboMap* map, NemboMapEntryFree release) {
  if (map == nullptr) return;
  for (int i = 0; i < map->bucketCount; ++i) {
    for (NemboMapEntry* entry = map->buckets[i]; entry;) {
      // Saved before the entry is freed; otherwise the rest of the chain would be lost.
      NemboMapEntry* next = entry->link;
      if (release) release(entry->key, &entry->value);
      FREE(entry);
      entry = next;
    }
    map->buckets[i] = nullptr;
  }
  map->length = 0;
}

void nemboMap_free(NemboMap** map, NemboMapEntryFree release) {
  if (map == nullptr || *map == nullptr) return;
  // Clearing walks the buckets, which share the map's block, so it has to run before FREE.
  nemboMap_clear(*map, release);
  FREE(*map);
  *map = nullptr;
}
