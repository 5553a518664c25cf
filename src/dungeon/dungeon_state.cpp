// Every mutable variable of the dungeon, and its one reset.
#include <cstring>

#include "dungeon/checks.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_state_internal.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/registration.h"
#include "dungeon/script_data.h"
#include "dungeon/smart_discard.h"

// The databases and the object index.
ObjectIndexArrays ObjectIndirectIndex;
RecordDatabaseTable DatabaseTable;

// The keyed store.
KeyedRecordStoreObject KeyedRecordStore;

// The levels' graphic lists (d.levelGraphicLists points here).
LevelGraphicLists levelGraphicLists;

// The stream check of the dungeon and game files.
CheckedStream checkedStream = {kStreamCheckStart, -1};

// The DSA table, its level index and variables, the running filter's
// parameters.
FilterParameterBlock* currentFilterParameters = nullptr;
int32_t dsaTickCount = 0;
DSATableObject DSATable;
DSAGlobalVariablesObject DSAGlobalVariables;
uint16_t DSALevelIndex[kDSALevels][kDSASlots];

// The background discard.
SmartDiscardState smartDiscard;

namespace dungeon_internal {

// The dungeon file reader.
LoadedDungeon loaded;
uint8_t* unpackedImage = nullptr;
std::string lastError;
bool lastCompressed = false;
int64_t inputEnd = 0;

// The tools' pointer handles.
std::vector<const void*> pointerHandles;

// The extended features.
bool reportDamage = true;

// The game memory's release steps.
GameMemoryReleaseFunction releases[kGameMemoryReleaseCount] = {};

// The discard lines and trace switch.
std::vector<ParameterLine> parameterLines;
bool traceOn = false;

// The conversion of the older forms.
IndexBuilder building;
ConvertedForm lastForm;
EntryPicker picker;

}  // namespace dungeon_internal

// Kept by the reset: the databases, the keyed store and the reader's blocks
// (built by the registration and a load, freed by the game memory's release
// steps), and the release steps themselves.
void ResetDungeonState() {
  using namespace dungeon_internal;
  ResetExtendedFeatures();  // the game file settings, the object index, the DSA table and its index
  FreeDSAGlobalVariables();
  currentFilterParameters = nullptr;
  dsaTickCount = 0;
  std::memset(&levelGraphicLists, 0, sizeof levelGraphicLists);
  checkedStream = {kStreamCheckStart, -1};
  lastError.clear();
  lastCompressed = false;
  inputEnd = 0;
  pointerHandles.clear();
  pointerHandles.shrink_to_fit();
  reportDamage = true;
  building = IndexBuilder{};
  lastForm = ConvertedForm{};
  picker = EntryPicker{};
  ResetSmartDiscard();
}

// The background discard as at start-up: not active, no heap, no lines, no
// trace (also a new start of the discard within one run of the tests).
void ResetSmartDiscard() {
  using namespace dungeon_internal;
  smartDiscard = SmartDiscardState{};
  parameterLines = {};
  traceOn = false;
}
