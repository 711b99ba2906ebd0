// The doubly linked list of pointer-sized values.  Positions are nodes.
// This is the list the unzip library fills with archive entries.
#include "cii/mem.h"
#include "containers.h"

namespace {

// Zeroed memory leaves both links null; linkBefore sets them when the node joins a list.
NemboListNode* newNode(void* value) {
  auto* node = static_cast<NemboListNode*>(CALLOC(1, sizeof(NemboListNode)));
  if (node) node->value = value;
  return node;
}

// Links a free node in before `next` (at the tail when `next` is null).
void linkBefore(NemboList* list, NemboListNode* node, NemboListNode* next) {
  // A null `next` means the new node follows the current tail. In an empty list that tail is null
  // as well, so the node becomes both head and tail.
  NemboListNode* prev = next ? next->prev : list->tail;
  node->prev = prev;
  node->next = next;
  (prev ? prev->next : list->head) = node;
  (next ? next->prev : list->tail) = node;
  ++list->count;
}

// Where a neighbour is missing, the list's own head or tail is updated instead, so removing the
// only node leaves both ends null. The node itself is not freed, which lets nemboList_moveToHead
// link it in again.
void unlink(NemboList* list, NemboListNode* node) {
  (node->prev ? node->prev->next : list->head) = node->next;
  (node->next ? node->next->prev : list->tail) = node->prev;
  node->prev = node->next = nullptr;
  --list->count;
}

// All four ways of adding a value come through here and differ only in `next`. When the node
// cannot be allocated, nothing has been linked and the count is unchanged.
NemboListPosition insert(NemboList* list, NemboListNode* next, void* value) {
  if (list == nullptr) return nullptr;
  NemboListNode* node = newNode(value);
  if (node) linkBefore(list, node, next);
  return node;
}

}  // namespace

// Zeroed memory is already a valid empty list: count 0 and both ends null.
NemboList* nemboList_new(void) { return static_cast<NemboList*>(CALLOC(1, sizeof(NemboList))); }
int nemboList_size(NemboList* list) { return list ? list->count : 0; }

NemboListPosition nemboList_addTail(NemboList* list, void* value) { return insert(list, nullptr, value); }
NemboListPosition nemboList_addHead(NemboList* list, void* value) {
  // The null check comes first because list->head is read here. On an empty list the head is null,
  // so insert appends, which gives the same result.
  return list ? insert(list, list->head, value) : nullptr;
}
NemboListPosition nemboList_insertBefore(NemboList* list, NemboListPosition position, void* value) {
  return position ? insert(list, position, value) : nullptr;
}
NemboListPosition nemboList_insertAfter(NemboList* list, NemboListPosition position, void* value) {
  // After the last node, position->next is null, so the value is appended and the tail moves to
  // the new node.
  return position ? insert(list, position->next, value) : nullptr;
}

void* nemboList_head(NemboList* list) { return list && list->head ? list->head->value : nullptr; }
void* nemboList_tail(NemboList* list) { return list && list->tail ? list->tail->value : nullptr; }
NemboListPosition nemboList_headPosition(NemboList* list) { return list ? list->head : nullptr; }
NemboListPosition nemboList_tailPosition(NemboList* list) { return list ? list->tail : nullptr; }

NemboListPosition nemboList_getPosition(NemboList* list, int index) {
  // Passing this test means the walk below cannot run off the end, since count matches the number
  // of linked nodes. The cost grows with the index.
  if (list == nullptr || index < 0 || index >= list->count) return nullptr;
  NemboListNode* node = list->head;
  while (index-- > 0) node = node->next;
  return node;
}
void* nemboList_get(NemboList* list, int index) {
  NemboListPosition node = nemboList_getPosition(list, index);
  return node ? node->value : nullptr;
}

void* nemboList_next(NemboList* list, NemboListPosition* position) {
  if (list == nullptr || position == nullptr || *position == nullptr) return nullptr;
  // The value is read before the position moves on. Once this returns, the caller may remove the
  // node just visited, but removing the node that *position now names would break the walk.
  void* value = (*position)->value;
  *position = (*position)->next;
  return value;
}
void* nemboList_prev(NemboList* list, NemboListPosition* position) {
  if (list == nullptr || position == nullptr || *position == nullptr) return nullptr;
  void* value = (*position)->value;
  *position = (*position)->prev;
  return value;
}

void* nemboList_getAt(NemboList* list, NemboListPosition position) {
  return list && position ? position->value : nullptr;
}
void* nemboList_setAt(NemboList* list, NemboListPosition position, void* value) {
  if (list == nullptr || position == nullptr) return nullptr;
  void* old = position->value;
  position->value = value;
  return old;
}

NemboListPosition nemboList_find(NemboList* list, const void* key, NemboListPredicate test) {
  if (list == nullptr || test == nullptr) return nullptr;
  // A test that returns another non-zero number, such as 2 or -1, does not match. Null values are
  // passed to the test like others.
  for (NemboListNode* node = list->head; node; node = node->next)
    if (test(key, node->value) == 1) return node;
  return nullptr;
}

void nemboList_moveToHead(NemboList* list, NemboListPosition position) {
  // A node already at the front must stop here: after unlinking, list->head would name a different
  // node, and the work would be wasted.
  if (list == nullptr || position == nullptr || position == list->head) return;
  unlink(list, position);
  // For A B C with C moved, unlink leaves A B with B as tail, and linking before A gives C A B.
  // The count drops by one and comes back, and the position stays valid because the node is
  // reused.
  linkBefore(list, position, list->head);
}

void* nemboList_removeAt(NemboList* list, NemboListPosition position) {
  // An empty list's null head or tail, and the null that getPosition gives for a bad index, end
  // here, so the other removal functions need no test for them.
  if (list == nullptr || position == nullptr) return nullptr;
  unlink(list, position);
  // Unlinking clears only the links, so the value is still there, but it must be read before the
  // node is freed.
  void* value = position->value;
  FREE(position);
  return value;
}
void* nemboList_remove(NemboList* list, int index) {
  return nemboList_removeAt(list, nemboList_getPosition(list, index));
}
void* nemboList_removeHead(NemboList* list) { return list ? nemboList_removeAt(list, list->head) : nullptr; }
void* nemboList_removeTail(NemboList* list) { return list ? nemboList_removeAt(list, list->tail) : nullptr; }

void nemboList_clear(NemboList* list, NemboValueFree release) {
  if (list == nullptr) return;
  NemboListNode* node = list->head;
  while (node) {
    // The next node is saved first because this one is gone after FREE.
    NemboListNode* next = node->next;
    // The callback must not use the list: its head and count still describe nodes that this loop
    // has already freed, until the reset after it.
    if (release) release(&node->value);
    FREE(node);
    node = next;
  }
  *list = NemboList{};
}

void nemboList_free(NemboList** list, NemboValueFree release) {
  if (list == nullptr || *list == nullptr) return;
  // Clearing needs the list's head, so it comes before the list record is freed.
  nemboList_clear(*list, release);
  FREE(*list);
  *list = nullptr;
}
