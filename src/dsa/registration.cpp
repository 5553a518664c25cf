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
  AddGraphicsReleaseStep(ForgetCellSkins);
}
