// The vyrdata commands that read a graphics file back with the game's own
// reader: a contact sheet of every picture, and one item's bytes.
#pragma once

namespace builder {

// vyrdata sheet GRAPHICS OUT.png
int SheetCommand(int argc, char** argv);
// vyrdata item GRAPHICS N: the item's bytes (unpacked when packed) to standard output.
int ItemCommand(int argc, char** argv);

}  // namespace builder
