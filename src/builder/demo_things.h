// The demo's things in the view: the kinds of object pictures and the object
// graphic records they fill, the item-558 places of decorations, doors,
// objects, creatures, missiles and clouds (computed from the perspective
// design), and the original art of those pictures.
#pragma once

#include <cstdint>

#include "builder/bytes.h"
#include "builder/canvas.h"
#include "builder/demo_layout.h"

namespace builder {

enum class ObjectKind : uint8_t { kScroll, kChest, kFlask, kWeapon, kArmour, kKey, kFood, kMisc, kTorch };

// Object graphic records in use; the others repeat record 0.
constexpr int kDemoObjectRecords = 47;
constexpr int kTorchRecord = 46;  // the one with an alcove variant

ObjectKind KindOfObjectRecord(int record);
Size ObjectPictureSize(int record);
bool ObjectMayBeMirrored(int record);
// The expanded base of a record: numbers base + 104 on are its scaled copies.
int ObjectExpandedBase(int record);
// The object graphic record of object-information entry `info` (0-179),
// chosen by what the object is.
int ObjectRecordOfInfo(int info);

// Wall decoration picture sizes by descriptor (0-7), front or side.
Size DecorationPictureSize(int descriptor, bool front);
// The descriptor (0-7) of wall decoration `id`.
int WallDecorationDescriptor(int id);
// The top left corner of a portrait (32 x 29) on the wall ahead: in the
// middle of the mirror's glass, where the hall's champions look out.
void PortraitPlace(int* x, int* y);

// Writes one placement class of the creatures' places (11 slots x 5 codes x
// {x, bottom y}) at `at`: the tables' classes and the alternate pictures'.
void WriteCreaturePlaces(ByteImage& b, size_t at);

// Writes the places of the view's things into item 558.
void PlaceViewThings(ByteImage& b);

// Draws the picture of `item` when it is one of the view's things; false
// for other items.
bool DrawThingPicture(int item, const PictureShape& shape, Canvas& c);

}  // namespace builder
