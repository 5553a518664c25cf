#include "dsa/registration.h"

#include "display/graphics_file.h"
#include "dsa/cell_skins.h"
#include "dsa/dsa.h"
#include "dsa/script_service.h"

// The executor is not built yet: its slot of the script table keeps its
// default. The party-move filter and the trace switch are the machine's own.
// The DSA table's release steps are the dungeon's.
void RegisterDSASubsystem() {
  scripts.StopDSATrace = StopDSATrace;
  // The view reads the squares' skins; they are read again after the graphics go.
  scripts.GetCellSkin = GetCellSkin;
  scripts.GetLevelSkin = GetLevelSkin;
  // The monster AI's filters run with its busy flag set.
  scripts.RunMonsterAIFilter = [](RN actuator, const TimerRecord* timerLike, int32_t level, int32_t x, int32_t y,
                                  int32_t position, DSALocalVariables* locals) {
    RunFilterDSA(actuator, timerLike, level, x, y, position, &aiFilterFlag, locals);
  };
  AddGraphicsReleaseStep(ForgetCellSkins);
}
