// The records behind the container handles of nembo.h.  Internal to the
// library; its tests read them to check growth and bucket counts.
#pragma once

#include "nembo/nembo.h"

struct NemboArray {
  int capacity;
  int size;
  void** items;
};

struct NemboListNode {
  void* value;  // first, so a node's address is the address of its value slot
  NemboListNode* prev;
  NemboListNode* next;
};

struct NemboList {
  int count;
  NemboListNode* head;
  NemboListNode* tail;
};

struct NemboMapEntry {
  NemboMapEntry* link;
  const void* key;
  void* value;
};

// One allocation: this header followed by bucketCount chain heads.
struct NemboMap {
  int bucketCount;
  NemboMapCompare compare;
  NemboMapHash hash;
  int length;
  NemboMapEntry** buckets;
};
