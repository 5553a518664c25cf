#include "frame/game_record_reset.h"

#include <cstdlib>
#include <cstring>

#include "common/game_record.h"
#include "frame/helpers.h"
#include "frame/host.h"
#include "frame/services.h"
#include "game/simulation_service.h"
#include "display/view_service.h"
#include "frame/paint.h"

void ResetGameRecord() {
  // 1. Everything starts at 0, but for the font: it is read once from the
  // graphics file and lives as long as the program, so a new game keeps the
  // block rather than losing it.
  uint8_t* const font = d.font;
  std::memset(&d, 0, sizeof d);
  d.font = font;

  // 2. The two view words, the view tables near the end of the item-558
  // image (the last of the three first) and the pointers to that image's
  // last table and to the two words.
  d.graphicsReloadPending = 1;
  d.viewInitWord = 512;
  d.viewTables[0] = d.tablesItem558.viewTableData[2];
  d.viewTables[1] = d.tablesItem558.viewTableData[1];
  d.viewTables[2] = d.tablesItem558.viewTableData[0];
  d.viewLastTable = d.tablesItem558.lastTable;
  d.graphicsReloadPendingPointer = &d.graphicsReloadPending;
  d.viewInitWordPointer = &d.viewInitWord;

  // 3. The texts of the load and save dialogs.
  for (int i = 0; i < kDiskMessageCount; ++i) d.diskMessages[i] = kDiskMessageTexts[i];

  // 4. The three words after the direction tables.
  d.tablesItem559.resetWords[0] = 1;
  d.tablesItem559.resetWords[1] = -1;
  d.tablesItem559.resetWords[2] = -1;

  // 5. The main screen image.
  d.screen = view.GetLogicalScreen();

  // 6. The random state, from the host's tick count.
  std::srand(GetTickCount());
  d.RandomNumber = static_cast<uint32_t>(std::rand());

  // 7.
  d.lastMonsterAttackTime = -200;

  // 8. The name tables.
  for (int i = 0; i < 7; ++i) d.attributeNames[i] = kAttributeNameTexts[i];
  for (int i = 0; i < 4; ++i) d.directionNames[i] = kDirectionNameTexts[i];
  d.areaPointer = d.areaBytes;
  d.classNameTable = &d.classNameWord;
  for (int i = 0; i < 15; ++i) d.masteryNames[i] = kMasteryNameTexts[i];
  d.classNameWord = -505;
  for (int i = 0; i < 4; ++i) d.classNames[i] = kClassNameTexts[i];

  // 9. The sentinels.
  AssignRNVAL(d.objOpenChest, RNnul);
  d.spellCaster = -1;
  d.leader = -1;
  d.pendingPartyLevel = -1;
  d.currentLevel = -1;
  d.chainRotateKind = -1;
  d.monsterGroupMarker = -1;
  d.commandBusy = 1;
  d.commandLast = 7;
  d.tickDue = 1;
  d.screenChanged = 1;
  d.pointerImageChanged = 1;
  d.pendingSound.sound = -1;
  d.graphicsFileHandle = -1;
  d.graphicsCachedBlock = -1;
  d.currentFloorSet = -1;
  d.currentWallSet = -1;

  // 10. The monster code's six work areas, one in each of six groups.
  d.monsterWorkAreas[0] = d.monsterWorkPointer;
  d.monsterWorkAreas[1] = d.monsterWorkDisplay;
  d.monsterWorkAreas[2] = d.monsterWorkAction;
  d.monsterWorkAreas[3] = d.monsterWorkHand;
  d.monsterWorkAreas[4] = d.monsterWorkMovement;
  d.monsterWorkAreas[5] = d.monsterWorkCommand;

  // 11. The pointer's fixed rectangles and the sound group's word.
  {
    PointerGeometry& g = d.pointerGeometry;
    const int16_t words[8] = {0, 18, 0, 13, 2, 20, 2, 15};
    const uint8_t bytes[8] = {0, 15, 0, 15, 2, 17, 2, 17};
    std::memset(g.leading, 0, sizeof g.leading);
    for (int i = 0; i < 4; ++i) {
      g.wordRect0[i] = words[i];
      g.wordRect1[i] = words[4 + i];
      g.byteRect0[i] = bytes[i];
      g.byteRect1[i] = bytes[4 + i];
    }
  }
  d.soundGroupWord = 1156;

  // 12. The decoder's bit masks and code limit.
  for (int i = 0; i < 9; ++i) {
    d.bitMasks[0][i] = static_cast<uint8_t>((1u << i) - 1);
    d.bitMasks[1][i] = static_cast<uint8_t>(0xffu << i);
  }
  d.bitMaskWord = 4096;

  // 13-15.
  simulation.SetClickZoneListPointers();
  view.HideMousePointer(50);  // the pointer starts hidden once
  BuildColourChannelTables();
}
