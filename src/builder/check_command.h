// "vyrdata check FILE": loads a dungeon file with the game's own reader and
// prints a short summary (form, levels with their sizes, record counts per
// database, texts, start square), or the reader's error with exit status 1.
#pragma once

// The arguments after the command name; 0 on success, 1 on a refused or
// unreadable file, 2 for a wrong use.
int RunCheckCommand(int argc, char** argv);
