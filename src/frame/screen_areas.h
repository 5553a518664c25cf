// Screen areas: the named rectangles of the 320 by 200 game screen and where
// each lies in the window. config.txt may move them (CEDISPLAY lines); a
// stylus point in the window is mapped back to the game screen through them.
#pragma once

#include <cstdint>

enum ScreenAreaId : uint8_t {
  HFULL_VCENTER = 0,
  HCENTER_VFULL = 1,
  PRISON_DOOR = 2,
  PORTRAIT_A = 3,
  PORTRAIT_B = 4,
  PORTRAIT_C = 5,
  PORTRAIT_D = 6,
  VIEWPORT = 7,
  SPELL_CONTROLS = 8,
  ATTACK_CONTROLS = 9,
  TURN_LEFT = 10,
  MOVE_FORWARD = 11,
  TURN_RIGHT = 12,
  MOVE_BACKWARD = 13,
  SLIDE_LEFT = 14,
  SLIDE_RIGHT = 15,
  SCROLLING_TEXT = 16,
  MARCHING_ORDER = 17,
  TIME = 18,
  END = 19,
};

constexpr int kScreenAreaCount = 20;

struct ScreenArea {
  int16_t x, y, width, height;  // in the game screen
  int16_t windowX, windowY;     // its top-left pixel in the window
  int16_t mode;                 // 0 plain, 1 squeezed (64 pixels shown 60 wide)
  int16_t palette;              // 0 or 1
  int16_t overlay;              // 0 or 1: the viewport overlay applies
  uint8_t id;
  uint8_t z;                    // a lower z lies on top
  uint32_t contentHash;
};

extern ScreenArea screenAreas[kScreenAreaCount];
extern int32_t screenType;  // which arrangement of areas the game shows

// The current list: record numbers ending with END, top-most last.
struct ScreenAreaList {
  int count = 0;  // entries before END
  uint8_t records[kScreenAreaCount] = {};
};
extern ScreenAreaList currentScreenAreas;

// The built-in placement, where the frame's reset puts screenAreas.
extern const ScreenArea kBuiltInScreenAreas[kScreenAreaCount];

const char* ScreenAreaName(int id);
int ScreenAreaRecord(int id);  // record number of an id, -1 for none

void SelectScreenAreas(ScreenAreaList* list);
void SortScreenAreasByZ(ScreenAreaList* list);
// Rebuilds the current list for screenType (the painter does it at each paint).
void UpdateCurrentScreenAreas();

// The rest of a CEDISPLAY line, from position on; false when it is bad.
bool ParseScreenAreaLine(const char* line, int* position);

// A window point to a game point through the top-most area that holds it;
// false, with (0, 200), when none does.
bool WindowToGamePoint(int32_t windowX, int32_t windowY, int32_t* gameX, int32_t* gameY);
bool IsInPortraitHandStrip(int32_t gameX, int32_t gameY);
bool IsOverScrollingText(int32_t gameX, int32_t gameY);
void GetTimeAreaWindowPosition(int32_t* x, int32_t* y);
void ToggleScrollingTextLayer();
// Through the display regions; false (outputs untouched) outside them.
bool MapWindowToGame(int32_t windowX, int32_t windowY, int32_t* gameX, int32_t* gameY);

// The painter's full-repaint request.
void ForceFullRepaint();
extern bool forceFullRepaint;
