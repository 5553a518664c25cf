// The older forms of dungeon files, turned into the current form while the
// file is read, so that everything after loading sees only the current form:
//  - the oldest files (version '@', no extended features) name objects by
//    old references (bits 0-9 record number, 10-13 database, 14-15 position)
//    and have no object index;
//  - files below version 'B' keep scrolls in 4 bytes naming their text by
//    record number;
//  - files without the wide-actuator flag keep actuators in 8 bytes;
//  - files without the new-text flag keep their texts in one block of words
//    addressed by word offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/rn.h"

// ---- the reader's hooks -----------------------------------------------------------
// The size of a record of database db in the file being read (its form is in
// dungeonVersion, wideActuators).
int32_t FileRecordSize(int32_t db);
// The first n records of database db, read at their file size into its
// array, widened to the memory size (still in file order).
void WidenFileRecords(int32_t db, uint8_t* records, int32_t n);
// Once the whole dungeon part is read: the oldest form's references, then
// the scrolls below 'B'; afterwards the dungeon is in the current form
// (version 'B', new texts, wide actuators). false after its message when the
// load must end.
bool ConvertOldDungeonForms();

// What the last conversion found in the file: its version, and whether its
// actuators were narrow and its texts in one block.
struct ConvertedForm {
  char version = 'B';
  bool narrowActuators = false;
  bool oldTexts = false;
};
ConvertedForm LastConvertedForm();

// ---- narrow records, in file order (big-endian words), before the byte swap ----
// The first n records of an array of 10-byte records hold n 8-byte ones:
// widened in place from the last to the first, bytes 8 and 9 zero. A type-47
// actuator's words 2 and 3 hold 16-bit locations whose bits 14-15 are bits
// 16-17 of its parameters: they move to byte 8, and the words keep bits 0-13.
void WidenActuators(uint8_t* records, int32_t n);
// The same for 4-byte scrolls into 6-byte records; word 2 is 0 until
// UpgradeDungeon sets it.
void WidenScrolls(uint8_t* records, int32_t n);

// ---- conversions of the loaded dungeon (records in memory order) ----------------
// The oldest form's object references, over the cells in object-list order
// (every chain and container converted, entry 0 made first), into a new
// object index. false after its message when a reference is null or a
// spell, or an object is met twice where that is not allowed (the load must
// end); a reference to a record beyond its database cuts its chain with a
// message and the conversion goes on.
bool RemapDungeonObjects();
// References of the oldest form held outside the records (a saved game's
// timers, possessions and object in hand), converted once the dungeon is in
// place, between Begin and End (which puts the grown index in place; false
// when memory runs out). Each chain is converted as above; allowDuplicate
// accepts an object already converted (an object a timer names that lies on
// a cell too), and the walk stops there. source says where the reference
// lies, for the message: -1 a cloud's or cage's timer, -2 a missile timer,
// -3 a group-move timer, -4 a possession slot, -5 the object in hand.
void BeginOldReferences();
bool RemapOldReference(uint16_t* word, bool allowDuplicate, int32_t source);
bool EndOldReferences();

// An index entry for record r of database db: the first entry of that
// database whose record is free, else the first free entry, else a new one;
// never one that an earlier call of this conversion handed out. -1 when the
// index is full.
int32_t AllocateIndexEntry(int32_t db, int32_t r);
// Below version 'B': every scroll in use names its text through a new index
// entry, and word 2 bit 0 says whether the scroll is open.
void UpgradeDungeon();

// Texts in one block (`words` big-endian words) into the new form: every
// text record in use gets a text of its own, copied to `packed` with its
// offset in `offsets`; a record whose old offset names no text ending inside
// the block is reported and shows text 0. Returns the number of texts, -1
// when more texts are asked for than a text record can name.
int32_t RebuildTextIndex(const uint8_t* oldTexts, uint32_t words, std::vector<uint32_t>* offsets,
                         std::vector<uint8_t>* packed);
// The words of the text starting at `text`, its end word included; 0 when
// no word of the `words` available ends it.
uint32_t TextLengthInWords(const uint8_t* text, uint32_t words);

// Forgets the entries handed out by AllocateIndexEntry (at the start of a load).
void ResetOldFormConversions();
