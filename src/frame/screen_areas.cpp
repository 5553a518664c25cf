/*
 * Converts window positions to game coordinates through a table of rectangles, and keeps the order
 * in which those rectangles lie over each other. The screen type selects the rows in use, which
 * are then sorted by falling z, so the topmost area stands last and hit tests walk backwards from
 * the end. currentScreenAreas holds row numbers of screenAreas, not ids. The two tests that honour
 * the layering rebuild that list first, so they follow changes of the screen type or of a z value.
 */
#include "frame/screen_areas.h"

#include <cstring>
#include <string>

#include "frame/config.h"
#include "frame/helpers.h"

// Rows are not in id order: SLIDE_LEFT stands before MOVE_BACKWARD here but after it in kNames.
// Code that has an id must therefore find its row with ScreenAreaRecord.
const ScreenArea kBuiltInScreenAreas[kScreenAreaCount] = {
    {0, 0, 240, 200, 0, 0, 0, 0, 0, HFULL_VCENTER, 0, 0},
    {40, 0, 240, 200, 0, 0, 0, 0, 0, HCENTER_VFULL, 1, 0},
    {80, 0, 240, 200, 0, 0, 0, 0, 0, PRISON_DOOR, 2, 0},
    {0, 0, 64, 29, 0, 0, 1, 0, 0, PORTRAIT_A, 6, 0},
    {69, 0, 64, 29, 60, 0, 1, 0, 0, PORTRAIT_B, 5, 0},
    {138, 0, 64, 29, 120, 0, 1, 0, 0, PORTRAIT_C, 4, 0},
    {207, 0, 64, 29, 180, 0, 1, 0, 0, PORTRAIT_D, 3, 0},
    {0, 33, 224, 136, 8, 29, 0, 1, 1, VIEWPORT, 7, 0},
    {233, 32, 87, 43, 0, 169, 0, 1, 0, SPELL_CONTROLS, 8, 0},
    {233, 77, 87, 45, 102, 167, 0, 0, 0, ATTACK_CONTROLS, 9, 0},
    {233, 124, 29, 22, 153, 212, 0, 0, 0, TURN_LEFT, 10, 0},
    {262, 124, 28, 22, 182, 212, 0, 0, 0, MOVE_FORWARD, 11, 0},
    {290, 124, 30, 22, 210, 212, 0, 0, 0, TURN_RIGHT, 12, 0},
    {233, 146, 29, 23, 153, 234, 0, 0, 0, SLIDE_LEFT, 14, 0},
    {262, 146, 28, 23, 182, 234, 0, 0, 0, MOVE_BACKWARD, 13, 0},
    {290, 146, 30, 23, 210, 234, 0, 0, 0, SLIDE_RIGHT, 15, 0},
    {0, 169, 153, 30, 0, 212, 0, 0, 0, SCROLLING_TEXT, 16, 0},
    {275, 0, 45, 33, 195, 169, 1, 1, 0, MARCHING_ORDER, 17, 0},
    {0, 0, 0, 0, 8, 212, 0, 0, 0, TIME, 18, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, END, 0, 0},
};

namespace {

// Indexed by id, so the order must follow the ids and not the rows of the table above.
const char* const kNames[kScreenAreaCount] = {
    "HFULL_VCENTER", "HCENTER_VFULL",  "PRISON_DOOR", "PORTRAIT_A",    "PORTRAIT_B",
    "PORTRAIT_C",    "PORTRAIT_D",     "VIEWPORT",    "SPELL_CONTROLS", "ATTACK_CONTROLS",
    "TURN_LEFT",     "MOVE_FORWARD",   "TURN_RIGHT",  "MOVE_BACKWARD", "SLIDE_LEFT",
    "SLIDE_RIGHT",   "SCROLLING_TEXT", "MARCHING_ORDER", "TIME",       "END",
};

// The display regions of MapWindowToGame: only the first takes part.
struct DisplayRegion {
  int32_t scale, gameX, gameY, width, height, windowX, windowY;
};
// The region shows 224 by 136 game pixels at double size, so it covers 448 by 272 window pixels.
// Scale 0 marks an unused entry.
constexpr DisplayRegion kRegions[4] = {{2, 0, 33, 224, 136, 0, 0}, {}, {}, {}};

// The right and bottom edges are outside: an area at window x 8 with width 224 takes 8 to 231. An
// area of zero size, such as the built-in TIME, contains no point.
bool Contains(const ScreenArea& a, int32_t wx, int32_t wy) {
  return a.windowX <= wx && wx < a.windowX + a.width && a.windowY <= wy &&
         wy < a.windowY + a.height;
}

}  // namespace

const char* ScreenAreaName(int id) { return id >= 0 && id < kScreenAreaCount ? kNames[id] : ""; }

int ScreenAreaRecord(int id) {
  for (int i = 0; i < kScreenAreaCount; ++i)
    if (screenAreas[i].id == id) return i;
  return -1;
}

void SelectScreenAreas(ScreenAreaList* list) {
  static constexpr uint8_t kGame[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15, 16, 17};
  list->count = 0;
  // An id without a row is skipped, so count can be smaller than the number of ids asked for.
  auto add = [list](int id) {
    const int r = ScreenAreaRecord(id);
    if (r >= 0) list->records[list->count++] = static_cast<uint8_t>(r);
  };
  switch (screenType) {
    case 3: case 4: case 9: case 11:
      for (uint8_t id : kGame) add(id);
      break;
    case 7: case 10:
      add(HFULL_VCENTER);
      break;
    case 8:
      add(PRISON_DOOR);
      break;
    default:
      // Types 1, 2, 5 and 6 get the centred area here; values outside 1 to 11 get HFULL_VCENTER.
      add(screenType >= 1 && screenType <= 11 ? HCENTER_VFULL : HFULL_VCENTER);
      break;
  }
  // The END row closes the list but is not included in count, so sorting and hit tests leave it
  // alone.
  list->records[list->count] = static_cast<uint8_t>(ScreenAreaRecord(END));
}

// Insertion sort, highest z first; equal values keep their order. With the built-in values
// MARCHING_ORDER (17) comes first and PORTRAIT_D (3) last, on top.
void SortScreenAreasByZ(ScreenAreaList* list) {
  for (int i = 1; i < list->count; ++i) {
    const uint8_t r = list->records[i];
    int j = i;
    while (j > 0 && screenAreas[list->records[j - 1]].z < screenAreas[r].z) {
      list->records[j] = list->records[j - 1];
      --j;
    }
    list->records[j] = r;
  }
}

void UpdateCurrentScreenAreas() {
  SelectScreenAreas(&currentScreenAreas);
  SortScreenAreasByZ(&currentScreenAreas);
}

bool ParseScreenAreaLine(const char* line, int* position) {
  const std::string name = NextConfigToken(line, position);
  int id = -1;
  // The loop stops before END, so the end row cannot be changed by a configuration line.
  for (int i = 0; i < END; ++i)
    if (name == kNames[i]) id = i;
  if (id < 0) return false;
  struct Field {
    int32_t low, high;
  };
  // Ranges in the order of the line: x, y, window x, window y, width, height, mode, palette,
  // overlay, z. They check each number alone: x 300 and width 40 both pass, and their sum of 340
  // is refused afterwards.
  static constexpr Field kFields[10] = {{0, 319}, {0, 199}, {0, 4096}, {0, 4096}, {0, 320},
                                        {0, 200}, {0, 1},   {0, 1},    {0, 1},    {0, 17}};
  int32_t v[10];
  for (int i = 0; i < 10; ++i)
    if (!NextConfigInt(line, position, &v[i], kFields[i].low, kFields[i].high)) return false;
  // The area must lie inside the game screen, and the overlay, which has the
  // viewport's size, must cover it.
  if (v[0] + v[4] > 320 || v[1] + v[5] > 200) return false;
  if (v[8] == 1 && (v[4] > 224 || v[5] > 136)) return false;
  const int record = ScreenAreaRecord(id);
  if (record < 0) return false;  // a table that was never set up holds no such area
  // Nothing is stored until every check has passed, so a refused line leaves the area as it was.
  ScreenArea& a = screenAreas[record];
  a.x = static_cast<int16_t>(v[0]);
  a.y = static_cast<int16_t>(v[1]);
  a.windowX = static_cast<int16_t>(v[2]);
  a.windowY = static_cast<int16_t>(v[3]);
  a.width = static_cast<int16_t>(v[4]);
  a.height = static_cast<int16_t>(v[5]);
  a.mode = static_cast<int16_t>(v[6]);
  a.palette = static_cast<int16_t>(v[7]);
  a.overlay = static_cast<int16_t>(v[8]);
  a.z = static_cast<uint8_t>(v[9]);
  return true;
}

bool WindowToGamePoint(int32_t wx, int32_t wy, int32_t* gx, int32_t* gy) {
  UpdateCurrentScreenAreas();
  // Portraits overlap by four window columns, so order matters. With the built-in table, window
  // (62, 10) lies in both PORTRAIT_A and PORTRAIT_B; B has the lower z, is met first, and gives
  // game x 69 + 62 - 60 = 71.
  for (int i = currentScreenAreas.count - 1; i >= 0; --i) {
    const ScreenArea& a = screenAreas[currentScreenAreas.records[i]];
    if (Contains(a, wx, wy)) {
      *gx = a.x + wx - a.windowX;
      *gy = a.y + wy - a.windowY;
      return true;
    }
  }
  *gx = 0;
  *gy = 200;
  // On a miss the outputs hold (0, 200), one row below the last game row, 199.
  return false;
}

bool IsInPortraitHandStrip(int32_t gx, int32_t gy) {
  // Uses fixed rows, so the four portraits must stay at rows 3 to 6. The strip is 20 columns wide:
  // for PORTRAIT_B at x 69 it runs from 109 to 128.
  for (int r = 3; r <= 6; ++r) {
    const ScreenArea& a = screenAreas[r];
    if (gx >= a.x + 40 && gx <= a.x + 59 && gy >= a.y && gy < a.y + a.height) return true;
  }
  return false;
}

bool IsOverScrollingText(int32_t gx, int32_t gy) {
  UpdateCurrentScreenAreas();
  for (int i = currentScreenAreas.count - 1; i >= 0; --i) {
    const ScreenArea& a = screenAreas[currentScreenAreas.records[i]];
    // Only the topmost area under the point counts; text covered by another area gives false. The
    // test uses game coordinates, unlike Contains.
    if (a.x <= gx && gx < a.x + a.width && a.y <= gy && gy < a.y + a.height)
      return a.id == SCROLLING_TEXT;
  }
  return false;
}

void GetTimeAreaWindowPosition(int32_t* x, int32_t* y) {
  // The table must hold a TIME row, as the result of the search is used directly as an index.
  const ScreenArea& a = screenAreas[ScreenAreaRecord(TIME)];
  *x = a.windowX;
  *y = a.windowY;
}

void ToggleScrollingTextLayer() {
  ScreenArea& text = screenAreas[ScreenAreaRecord(SCROLLING_TEXT)];
  int maxZ = 0;
  for (const ScreenArea& a : screenAreas)
    if (a.id != END && a.z > maxZ) maxZ = a.z;
  // Zero is the top layer. With the built-in values the text goes from 16 to 0 while the others
  // rise by one, TIME to 19. The next call lowers the others again and puts the text at 19, below
  // them all, not back at 16.
  if (text.z != 0) {
    for (ScreenArea& a : screenAreas)
      if (&a != &text && a.id != END) ++a.z;
    text.z = 0;
  } else {
    for (ScreenArea& a : screenAreas)
      if (&a != &text && a.id != END && a.z > 0) --a.z;
    text.z = static_cast<uint8_t>(maxZ);
  }
  // The set of areas is unchanged, so a new sort is enough.
  SortScreenAreasByZ(&currentScreenAreas);
  ForceFullRepaint();
}

bool MapWindowToGame(int32_t wx, int32_t wy, int32_t* gx, int32_t* gy) {
  // Half the scale is added before dividing, so window x 5 gives (5 + 1) / 2 = 3. At the far edge
  // x 447 would give 224, and the limit brings it to 222. Outside the region the outputs are left
  // unchanged.
  for (const DisplayRegion& r : kRegions) {
    if (r.scale == 0) continue;
    if (wx < r.windowX || wx >= r.windowX + r.scale * r.width || wy < r.windowY ||
        wy >= r.windowY + r.scale * r.height)
      continue;
    *gx = Min(r.gameX + (wx + r.scale / 2 - r.windowX) / r.scale, r.gameX + r.width - 2);
    *gy = Min(r.gameY + (wy + r.scale / 2 - r.windowY) / r.scale, r.gameY + r.height - 2);
    return true;
  }
  return false;
}

void ForceFullRepaint() { forceFullRepaint = true; }
