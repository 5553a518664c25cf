#include "game/flow_services.h"

#include <cstdio>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/planar.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/vbl.h"

ChampionServices championServices;
ScreenServices screenServices;
ToolServices toolServices;
DiscardServices discardServices;

namespace {

// A champion service is missing only once there are champions to serve.
void MissingForChampions(const char* name) {
  if (d.characterCount > 0) ReportMissingService(name);
}

void NotBuiltBox(const char* what) {
  char text[120];
  std::snprintf(text, sizeof text, "%s is not built into this program.", what);
  ShowMessageBox(text, "Not built", MBF_OK);
}

}  // namespace

void DrawViewportStandIn(int16_t facing, Square at) {
  // Without d.screen the logical screen is used, and with neither nothing is drawn.
  uint8_t* screen = d.screen != nullptr ? d.screen : services.GetLogicalScreen();
  if (screen == nullptr) return;
  const ScreenRect viewport = {0, 223, 33, 168};
  FillRectangle(screen, &viewport, 0, 160);
  static const char* const kFacings[4] = {"NORTH", "EAST", "SOUTH", "WEST"};
  char line[40];
  std::snprintf(line, sizeof line, "LEVEL %d", d.partyLevel);
  DrawText(screen, 160, 8, 60, 15, 0, line, 36, 0);
  std::snprintf(line, sizeof line, "SQUARE %d, %d", at.x, at.y);
  DrawText(screen, 160, 8, 72, 15, 0, line, 36, 0);
  // The mask keeps the index within the four names: a facing of 4 reads NORTH.
  std::snprintf(line, sizeof line, "FACING %s", kFacings[facing & 3]);
  DrawText(screen, 160, 8, 84, 15, 0, line, 36, 0);
  std::snprintf(line, sizeof line, "TIME %u", static_cast<unsigned>(d.gameTime));
  DrawText(screen, 160, 8, 96, 15, 0, line, 36, 0);
}

void ResetFlowServices() {
  // The whole table is assigned, so a slot left out of this list would become null and a call
  // through it would fail. The empty functions stay silent even when there are champions; the
  // others report then.
  championServices = {
      .UpdateCharacters = [] { MissingForChampions("UpdateCharacters"); },
      .ApplyPendingDamage = [] { MissingForChampions("ApplyPendingDamage"); },
      .BurnTorches = [] { MissingForChampions("BurnTorches"); },
      .ReleaseEye = [] { MissingForChampions("ReleaseEye"); },
      .ReleaseMouth = [] { MissingForChampions("ReleaseMouth"); },
      .UpdateLightLevel = [] { MissingForChampions("UpdateLightLevel"); },
      .LoadSpellAreaGraphic = [] {},
      .SelectSpellCaster = [](int16_t) {},
      .DrawActionArea = [] {},
      .DrawMovementArrows = [] {},
      .TAG0138ec = [] {},
      .DrawChampionState = [](int16_t) {},
      .RedrawAllChampions = [] {},
      .EndChampionAction = [](int16_t) { MissingForChampions("EndChampionAction"); },
      .RefillHandFromQuiver = [](int16_t, int16_t) { MissingForChampions("RefillHandFromQuiver"); },
      .HideDamageNumber = [](int16_t) {},
      .PoisonCharacter = [](int16_t, int16_t) { MissingForChampions("PoisonCharacter"); },
  };
  screenServices = {
      .EnableVBLTask = [] { vblTaskEnabled = true; },
      .LoadFloorSet = [](int16_t) {},
      .LoadWallSet = [](int16_t) {},
      // Of the message area only its font is built: the texts of the stand-ins
      // use it. The font is kept here, since a reset of the game record
      // forgets d's pointers.
      .InitMessageArea =
          [] {
            // Static, because d.font still points to it after the function has returned. d.font is
            // set before LoadFont, which gets no buffer as an argument.
            static uint8_t font[kFontBytes];
            d.font = font;
            LoadFont();
          },
      .AllocatePointerBuffers = [] {},
      .PrepareLevelGraphics = [] {},
      .DrawViewport = DrawViewportStandIn,
      .DrawFloorAndCeiling = [] {},
      .UpdateMessageArea = [] {},
      .PrintMessage = [](int16_t, const char*) {},
      .ShowObjectPointer = [](const Bitmap&) {},
      .RefreshPointerShape = [] {},
      .UnflashButton = [] {},
      .PlayPendingSound = [] {},
      .RequestSound = [](SoundId, Square, int16_t) {},
  };
  // Asking for the dump shows a box, so the player learns why no file appears.
  toolServices = {.WriteAsciiDump = [] { NotBuiltBox("The ASCII dump"); }};
  discardServices = {.SmartDiscard = [](int32_t) {}};
}
