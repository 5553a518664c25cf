#include "champions/action_end.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "frame/messages.h"
#include "game/timer_queue.h"

void EndChampionAction(int16_t champion) {
  if (champion < 0 || champion >= d.characterCount) {
    SystemError(26060, nullptr);
    return;
  }
  Character& ch = d.characters[champion];
  ch.actionTimer = TIMER_NONE;
  ch.flags &= static_cast<uint16_t>(~CF_CANNOT_ACT);
  if (ch.currentAction != 255) ch.word64 = 0;
  if (ch.health != 0) {
    // A shooter's ready hand is filled again from his quiver by the
    // possessions (the dispatcher's refill); here the hand is redrawn.
    ch.flags |= CF_REDRAW_ACTION_HAND;
    champions.DrawChampionState(champion);
  }
  ch.currentAction = 255;
}
