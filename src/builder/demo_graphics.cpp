/*
 * Builds one GraphicsItem for each item number, taking its bytes from the builder that KindOfItem
 * selects, and hands the list to the container writer once the built-in spell list has parsed.
 */
#include "builder/demo_graphics.h"

#include "builder/demo_art.h"
#include "builder/demo_font.h"
#include "builder/demo_layout.h"
#include "builder/demo_tables.h"
#include "builder/spell_list.h"

namespace builder {

std::vector<GraphicsItem> BuildDemoGraphicsItems() {
  std::vector<GraphicsItem> items(kDemoItemCount);
  for (int i = 0; i < kDemoItemCount; ++i) {
    GraphicsItem& item = items[i];
    switch (KindOfItem(i)) {
      case ItemKind::kPicture: item.bytes = DrawPictureItem(i).Encode(); break;
      case ItemKind::kSound: item.bytes = BuildSoundItem(i); break;
      case ItemKind::kNames: item.bytes = BuildObjectNamesItem(); break;
      case ItemKind::kFont: item.bytes = BuildFontItem(); break;
      case ItemKind::kTables:
        switch (i) {
          case 558: item.bytes = BuildItem558(); break;
          case 559: item.bytes = BuildItem559(); break;
          case 560: item.bytes = BuildItem560(); break;
          case 561: item.bytes = BuildItem561(); break;
          // KindOfItem gives kTables from 558 up and the loop stops at 562, so only 562 can land
          // here.
          default: item.bytes = BuildItem562(); break;
        }
        break;
    }
  }
  items[0].mayPack = false;  // the dialog picture is kept as stored
  return items;
}

bool BuildDemoGraphicsFile(const ContainerOptions& options, std::vector<uint8_t>& out, std::string& error) {
  // A built-in spell list that does not parse ends the build before an item is made, with the
  // reason in error.
  SpellList spells;
  if (!ParseSpellList(BuiltInSpellListText(), spells, error)) return false;
  return WriteGraphicsContainer(BuildDemoGraphicsItems(), options, out, error);
}

}  // namespace builder
