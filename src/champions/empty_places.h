// The party's empty places in the champions' row: where no champion stands
// yet, a dim outline of the status box shows that one can join there.
#pragma once

// Draws the outline of every status box from the party's count to the
// fourth; the boxes of the champions present are left as they are.
void DrawEmptyChampionPlaces();
