// What the dungeon's game files provide to the frame below them: the game
// information dialog tells the extended features that the text changed.
#pragma once

struct DungeonFileService {
  // The game information text was edited. Default: nothing (no game file is
  // open to take it).
  void (*GameInformationChanged)();
};

extern const DungeonFileService kDungeonFileDefaults;
extern DungeonFileService dungeonFiles;  // the dungeon's registration fills it
