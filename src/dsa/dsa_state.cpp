// Every mutable variable of the scripting machine, and its one reset.
#include "dsa/cell_skins.h"
#include "dsa/dsa.h"
#include "dsa/registration.h"

uint8_t aiFilterFlag = 0;
CellSkinStore cellSkins;

// The count of a tick's script work (dsaTickCount) is kept with the scripts'
// data in the dungeon, where the game loop reaches it.
void ResetScriptState() {
  aiFilterFlag = 0;
  cellSkins = CellSkinStore();
}
