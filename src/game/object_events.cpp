/*
 * Packs a happening into six words, lets the designer's script filter rewrite them in place, and
 * reads its verdict back from the kind word.
 */
#include "game/object_events.h"

#include "dungeon/keyed_store.h"
#include "game/filters.h"

void InitObjectEvent(ObjectEvent* e) { *e = ObjectEvent{RNnul, 0, 0, 0, 0, 0}; }

ObjectEvent MakeObjectEvent(ObjectEventKind kind, RN object, int32_t level, int32_t x, int32_t y,
                            int32_t position) {
  ObjectEvent e;
  InitObjectEvent(&e);
  e.object = object;
  e.kind = kind;
  e.level = level;
  e.x = x;
  e.y = y;
  e.position = position;
  return e;
}

void FilterObjectEvent(ObjectEvent* e) {
  int32_t words[6] = {e->object, e->kind, e->level, e->x, e->y, e->position};
  // When the filter reports false, the event keeps the words its caller gave it.
  if (!RunScriptFilter(KEY_OBJECT_EVENT_FILTER, words, 6)) return;
  *e = ObjectEvent{words[0], words[1], words[2], words[3], words[4], words[5]};
}

// The event comes by value, so the caller learns only the verdict, not the other words the filter
// changed.
bool IsObjectEventCancelled(ObjectEvent e) {
  FilterObjectEvent(&e);
  return e.kind == OE_CANCELLED;
}

void AnnounceLoadedObject(RN objectInHand) {
  ObjectEvent e = MakeObjectEvent(OE_LOADED, objectInHand);
  FilterObjectEvent(&e);
}
