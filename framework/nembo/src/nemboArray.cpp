// The growable array of pointer-sized values.
#include "cii/mem.h"
#include "containers.h"

namespace {

// The one bounds test behind get, setAt and remove. It checks against size, not capacity, so a
// slot that is allocated but not yet filled counts as outside.
bool holds(const NemboArray* array, int index) { return array && index >= 0 && index < array->size; }

}  // namespace

NemboArray* nemboArray_new(int capacity) {
  if (capacity <= 0) capacity = 100;
  // Zeroed memory makes size start at 0.
  auto* array = static_cast<NemboArray*>(CALLOC(1, sizeof(NemboArray)));
  if (array == nullptr) return nullptr;
  array->items = static_cast<void**>(CALLOC(static_cast<std::size_t>(capacity), sizeof(void*)));
  if (array->items == nullptr) {
    // The header goes back too, so a failed call leaves nothing allocated.
    FREE(array);
    return nullptr;
  }
  array->capacity = capacity;
  return array;
}

int nemboArray_add(NemboArray* array, void* value) {
  if (array == nullptr) return 0;
  if (array->size == array->capacity) {
    // Integer division gives 0 below a capacity of 10, where adding the step would not grow the
    // array, hence the doubling: 9 becomes 18, while 100 becomes 110 and then 121.
    int step = array->capacity / 10;
    int grown = step == 0 ? array->capacity * 2 : array->capacity + step;
    auto* items = static_cast<void**>(RESIZE(array->items, static_cast<std::size_t>(grown) * sizeof(void*)));
    // The resized block is held in a local until it is known to exist, so on failure the array
    // still has its old items and capacity.
    if (items == nullptr) return 0;
    array->items = items;
    array->capacity = grown;
  }
  array->items[array->size++] = value;
  return 1;
}

void* nemboArray_get(NemboArray* array, int index) { return holds(array, index) ? array->items[index] : nullptr; }

void* nemboArray_setAt(NemboArray* array, int index, void* value) {
  if (!holds(array, index)) return nullptr;
  void* old = array->items[index];
  array->items[index] = value;
  return old;
}

void* nemboArray_remove(NemboArray* array, int index) {
  if (!holds(array, index)) return nullptr;
  void* value = array->items[index];
  // Copying upwards from index + 1 reads each slot before it is overwritten. Removing index 1 of
  // four values moves slots 2 and 3 to 1 and 2; slot 3 keeps its old pointer but now lies past
  // size.
  for (int i = index + 1; i < array->size; ++i) array->items[i - 1] = array->items[i];
  --array->size;
  return value;
}

void* nemboArray_head(NemboArray* array) { return nemboArray_get(array, 0); }
// An empty array asks for index -1, which the bounds test turns into null. The null check is
// needed here because size is read before the call.
void* nemboArray_tail(NemboArray* array) { return array ? nemboArray_get(array, array->size - 1) : nullptr; }
void* nemboArray_removeHead(NemboArray* array) { return nemboArray_remove(array, 0); }
void* nemboArray_removeTail(NemboArray* array) { return array ? nemboArray_remove(array, array->size - 1) : nullptr; }
int nemboArray_size(NemboArray* array) { return array ? array->size : 0; }

void nemboArray_clear(NemboArray* array, NemboValueFree release) {
  if (array == nullptr) return;
  if (release)
    for (int i = 0; i < array->size; ++i) release(&array->items[i]);
  // The items block and capacity stay, so the array can be filled again without allocating.
  array->size = 0;
}

void nemboArray_free(NemboArray** array, NemboValueFree release) {
  if (array == nullptr || *array == nullptr) return;
  // The values must be released first, while the items block that holds them still exists.
  nemboArray_clear(*array, release);
  FREE((*array)->items);
  FREE(*array);
  *array = nullptr;
}
