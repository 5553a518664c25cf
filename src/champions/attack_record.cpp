/*
 * Clears an action's record and lets the dungeon's filter change it in place, checking the
 * champion index because callers use it to index the characters.
 */
#include "champions/attack_record.h"

#include <cstring>
#include <string>

#include "champions/action_state.h"
#include "common/game_record.h"
#include "dungeon/keyed_store.h"
#include "frame/messages.h"
#include "game/filters.h"

void PrepareAttackRecord(AttackRecord& r) { std::memset(r.w, 0, sizeof r.w); }

void ShowPartyAttackFilterError(const char* text) {
  if (partyAttackErrorShown) return;
  // Set before the box opens, so a filter that errs at several steps of an action shows one box.
  partyAttackErrorShown = true;
  const std::string message = std::string("Party attack Filter error\n") + text + "We will try to proceed quietly.";
  ShowMessageBox(message.c_str(), "Party Attack Error", MBF_OK);
}

void RunPartyAttackFilter(AttackRecord& r, MessageAction action) {
  if (!RunScriptFilter(KEY_PARTY_ATTACK_FILTER, r.w, kAttackRecordWords, action, true)) return;
  if (r.w[AW_CHAMPION] < 0 || r.w[AW_CHAMPION] >= d.characterCount) {
    ShowPartyAttackFilterError("Set illegal character index");
    r.w[AW_CHAMPION] = 0;
  }
}
