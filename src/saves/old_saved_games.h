// Saved games of the oldest form (no extended features): besides their
// dungeon part, their timers, the champions' possessions and the object in
// hand name objects by old references. Once the dungeon part is read (and
// its own references converted), these get their names too.
#pragma once

// Nothing to do unless the dungeon part just read was of the oldest form and
// belongs to a saved game. false after its message when the load must end.
bool ConvertOldSavedGameObjects();
