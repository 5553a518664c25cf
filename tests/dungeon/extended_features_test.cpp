/*
 * Checks the loading and saving of the section of extended features that can stand before the
 * dungeon data in a game file. The builder makes a section from an ExtendedFeaturesInput, a test
 * may damage or encipher the bytes, and Read puts them in a file and runs the engine's reader,
 * which returns the section's size, 0 for no section or kExtendedFeaturesDamaged. Results land in
 * globals such as fileSettings and ObjectIndirectIndex, and Written saves those globals again for
 * comparison. Overlays and scripts go through the view and scripts hooks, which have to be set
 * before a read or write that needs them.
 */
#include "dungeon/extended_features.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder/extended_features_writer.h"
#include "common/game_file_settings.h"
#include "dsa/dsa.h"
#include "dungeon/checks.h"
#include "dungeon_fixture.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "support/dsa_stand_in.h"
#include "support/temp_dir.h"
#include "dungeon/dungeon_file_service.h"
#include "dsa/script_service.h"
#include "display/view_service.h"
#include "frame/recording.h"

namespace {

using builder::ExtendedFeaturesInput;
using builder::SectionStatus;
using vyrtest::BoxTexts;
using vyrtest::DungeonTest;
using vyrtest::Headless;

using Bytes = std::vector<uint8_t>;


// The last overlay the reader asked for. The file stores the overlay's number plus 1, so 3 selects
// overlay 2 and a stored 0 would give -1; an id of -2 can only mean that no call was made.
struct OverlayCall {
  int32_t id = -2;
  int32_t p[4] = {};
} overlayCall;
void CaptureOverlay(int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  overlayCall = {id, {p1, p2, p3, p4}};
  fileSettings.overlayActive = true;
}
// Reports overlay 4 with parameters 100 to 103 as the one in use. A save must store it as 5,
// because 0 is kept for no overlay.
bool CurrentOverlay(int32_t* id, int32_t p[4]) {
  *id = 4;
  for (int i = 0; i < 4; ++i) p[i] = 100 + i;
  return true;
}

// A small input that touches every field.
ExtendedFeaturesInput FullInput() {
  ExtendedFeaturesInput in;
  in.version = 'C';
  in.flagsA = 0xff;
  in.flagsB = 0xff;
  in.indexDatabase = {0xff, 0x00, 0x13, 0x25, 0x8a};
  in.indexRecord = {0xffff, 0, 7, 0x1234, 2};
  // The length is given because the text holds a NUL: 18 characters, the NUL and 10 more make 29,
  // where a plain C string would end after 18.
  in.gameInformation = std::string("Made for the tests\0with a NUL", 29);
  in.mapDataSize = 0x10203;
  in.graphicsSignature[0] = 0x11111111;
  in.graphicsSignature[1] = 0x22222222;
  in.vyrGraphicsSignature[0] = 0x33333333;
  in.vyrGraphicsSignature[1] = 0x44444444;
  in.spellFilterLocation = 0x2a4b;
  in.overlay = 3;
  in.overlayParameters[0] = -1;
  in.overlayParameters[1] = 2;
  in.overlayParameters[2] = 3;
  in.overlayParameters[3] = 0x7fffffff;
  for (int i = 0; i < 8; ++i) in.hintFileKey[i] = static_cast<uint8_t>(0xa0 + i);
  // An entry is level, slot and DSA number. Slot 31 and DSA 255 are the highest accepted, and DSA
  // 0 is a real number that must not be taken for an empty slot.
  in.levelIndex = {{0, 0, 5}, {0, 31, 255}, {63, 2, 0}};
  return in;
}

// XORs each byte with a key stream that depends on its position from the start of the file, so
// section and tail have to go through in one piece. Doing it twice gives the plain bytes back.
Bytes Encipher(Bytes bytes) {
  const uint64_t key = MakeCipherKey(fileCipherKey, kFileCipherKeyLength);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= CipherByte(key, i);
  return bytes;
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Keeps the file opened by Read open until the next Read or the end of the test, so that a test
// can check where the reader left the file position and read on from there. A handle below 1 means
// no file is open.
class ExtendedFeaturesTest : public DungeonTest {
 protected:
  vyrtest::TempDir dir;
  int handle = -1;

  void SetUp() override {
    DungeonTest::SetUp();
    InitDSATable(DSATable);
    overlayCall = {};
    ArmRecordLineQueue();  // the record lines queue up, to be read back
    view.SelectViewportOverlay = CaptureOverlay;
  }
  void TearDown() override {
    if (handle >= 1) CloseFile(handle);
    ResetExtendedFeatures();
    // This flag lives outside fileSettings and is cleared by hand, so that rules forced on by one
    // test don't reach the next.
    qkRules = false;
    DungeonTest::TearDown();
  }

  // Reads the section from a file holding the bytes and a tail of dungeon data.
  int32_t Read(const Bytes& bytes) {
    dir.Write("game.dat", std::string(bytes.begin(), bytes.end()));
    if (handle >= 1) CloseFile(handle);
    handle = OpenFile("game.dat", "rb");
    EXPECT_GE(handle, 1);
    ClearFatalError();
    return ReadExtendedFeatures(handle);
  }
  Bytes Written() {
    const int out = CreateFile("out.dat", "wb", false);
    EXPECT_GE(out, 1);
    EXPECT_TRUE(WriteExtendedFeatures(out));
    EXPECT_EQ(CloseFile(out), 0);
    const std::string s = dir.Read("out.dat");
    return Bytes(s.begin(), s.end());
  }
  static Bytes Tail() { return Bytes{0xde, 0xad, 0xbe, 0xef}; }
  static Bytes With(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// A section is absent when its name isn't found, and damaged when the name is there but the rest
// doesn't hold up. That is why a file cut to 10 bytes counts as having no section, while one cut
// to 300 bytes, inside the 512-byte header, is an error.
TEST_F(ExtendedFeaturesTest, DetectionTable) {
  ExtendedFeaturesInput enciphered = FullInput();
  enciphered.flagsA = 0xad;  // bit 2 set
  ExtendedFeaturesInput notMarked = FullInput();
  // 0xad and 0xa9 differ only in bit 2, value 4. An enciphered section without that bit is not
  // accepted and counts as absent.
  notMarked.flagsA = 0xa9;  // bit 2 clear
  const Bytes plain = builder::WriteExtendedFeaturesSection(FullInput());
  const Bytes marked = builder::WriteExtendedFeaturesSection(enciphered);
  Bytes badByte = plain;
  badByte[200] ^= 1;
  // 600 bytes are more than a header needs, so this file fails on its contents and not for want of
  // length.
  const Bytes oldDungeon(600, 0x11);
  enum Want { ABSENT, PRESENT, DAMAGED };
  struct Case {
    const char* name;
    Bytes file;
    Want want;
    bool enciphered;
  } cases[] = {
      {"old dungeon data", oldDungeon, ABSENT, false},
      {"empty file", {}, ABSENT, false},
      {"shorter than the name", Bytes(plain.begin(), plain.begin() + 10), ABSENT, false},
      {"plain", With(plain, Tail()), PRESENT, false},
      {"enciphered, marked", Encipher(With(marked, Tail())), PRESENT, true},
      {"enciphered, not marked", Encipher(With(builder::WriteExtendedFeaturesSection(notMarked), Tail())), ABSENT,
       false},
      {"one header byte wrong", With(badByte, Tail()), DAMAGED, false},
      {"header cut short", Bytes(plain.begin(), plain.begin() + 300), DAMAGED, false},
      {"enciphered header cut short", Encipher(Bytes(marked.begin(), marked.begin() + 300)), DAMAGED, false},
      {"arrays cut short", Bytes(plain.begin(), plain.begin() + 515), DAMAGED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless().boxes.clear();
    const int32_t size = Read(c.file);
    switch (c.want) {
      case ABSENT:
        EXPECT_EQ(size, 0);
        // With no section the dungeon data starts at the first byte, so the reader has to put the
        // position back to 0 after looking. The version then reads '@', the character before 'A'.
        EXPECT_EQ(TellFile(handle), 0);
        EXPECT_EQ(fileSettings.dungeonVersion, '@');
        EXPECT_FALSE(FatalErrorPending());
        break;
      case PRESENT: {
        // The marked section differs from the plain one in a flag byte only, so both have the same
        // size: 512 bytes of header, 15 of index, 29 of text and 12 of level index, 568 in all.
        EXPECT_EQ(size, static_cast<int32_t>(plain.size()));
        EXPECT_EQ(fileSettings.extendedFeaturesSize, size);
        // FullInput sets bit 2 in the plain file as well, so the bit by itself doesn't make a file
        // count as enciphered.
        EXPECT_EQ(fileSettings.loadedEnciphered, c.enciphered);
        uint8_t tail[4];
        ASSERT_EQ(ReadFile(handle, 4, tail), 4);  // the rest of the file reads plain
        EXPECT_EQ(Bytes(tail, tail + 4), Tail());
        EXPECT_FALSE(FatalErrorPending());
        break;
      }
      case DAMAGED:
        EXPECT_EQ(size, kExtendedFeaturesDamaged);
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts()[0], "Extended features damaged");
        EXPECT_EQ(LastSystemErrorCode(), 14937623);
        EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 0);
        break;
    }
  }
}

TEST_F(ExtendedFeaturesTest, EveryFieldIsReadAndAFileWithoutASectionResetsThemAll) {
  const ExtendedFeaturesInput in = FullInput();
  ASSERT_GT(Read(builder::WriteExtendedFeaturesSection(in)), 0);
  EXPECT_EQ(fileSettings.dungeonVersion, 'C');
  EXPECT_EQ(fileSettings.mapDataSize, 0x10203u);
  EXPECT_EQ(savedGraphicsSignature[0], 0x11111111u);
  EXPECT_EQ(savedGraphicsSignature[1], 0x22222222u);
  EXPECT_EQ(savedVyrGraphicsSignature[0], 0x33333333u);
  EXPECT_EQ(savedVyrGraphicsSignature[1], 0x44444444u);
  EXPECT_EQ(fileSettings.spellFilterLocation, 0x2a4b);
  EXPECT_EQ(Bytes(fileSettings.hintFileKey, fileSettings.hintFileKey + 8), Bytes(in.hintFileKey, in.hintFileKey + 8));
  EXPECT_FALSE(fileSettings.loadedEnciphered);  // only through the enciphered path
  EXPECT_TRUE(fileSettings.newTextFormat && fileSettings.dungeonAsksRecording && fileSettings.actuatorRepairDone && fileSettings.dungeonForcesQKRules && fileSettings.wideActuators);
  EXPECT_TRUE(fileSettings.overlayActive && fileSettings.hiddenGroupsEnabled && fileSettings.extendedGroupFlags && qkRules && fileSettings.wideTimers);
  EXPECT_EQ(recordFile.lines, std::vector<std::string>{"#QKRules\n"});
  EXPECT_EQ(overlayCall.id, 2);
  EXPECT_EQ(overlayCall.p[0], -1);
  EXPECT_EQ(overlayCall.p[3], 0x7fffffff);
  EXPECT_EQ(gameInformationText, in.gameInformation);
  EXPECT_EQ(fileSettings.gameInformationLength, 29);
  ASSERT_EQ(ObjectIndirectIndex.objectIndexCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ObjectIndirectIndex.objectIndexDB[i], in.indexDatabase[i]);
    EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[i], in.indexRecord[i]);
  }
  EXPECT_EQ(GetDSALevelEntry(0, 0), 5);
  EXPECT_EQ(GetDSALevelEntry(0, 31), 255);
  EXPECT_EQ(GetDSALevelEntry(63, 2), 0);
  EXPECT_EQ(GetDSALevelEntry(1, 1), kNoDSA);

  // No level index (bit 0 clear) and no flags: every slot empty, every flag off.
  ExtendedFeaturesInput bare = in;
  bare.flagsA = 0;
  bare.flagsB = 0;
  bare.overlay = 0;
  bare.mapDataSize = 0;
  // Both still hold results of the first read. Left alone, the old line would stay in front of the
  // new one, and the old overlay call would hide that none was made this time.
  recordFile.lines.clear();
  overlayCall = {};
  ASSERT_GT(Read(builder::WriteExtendedFeaturesSection(bare)), 0);
  EXPECT_EQ(GetDSALevelEntry(0, 0), kNoDSA);
  EXPECT_FALSE(fileSettings.newTextFormat || fileSettings.dungeonAsksRecording || fileSettings.actuatorRepairDone || fileSettings.dungeonForcesQKRules || fileSettings.wideActuators);
  EXPECT_FALSE(fileSettings.overlayActive || fileSettings.hiddenGroupsEnabled || fileSettings.extendedGroupFlags || qkRules || fileSettings.wideTimers);
  EXPECT_EQ(recordFile.lines, std::vector<std::string>{"#NoQKRules\n"});
  EXPECT_EQ(overlayCall.id, -2);  // not asked for
  EXPECT_EQ(fileSettings.mapDataSize, 0u);

  // A file with no section leaves nothing of the last one behind.
  ASSERT_GT(Read(Encipher(builder::WriteExtendedFeaturesSection([] {
              ExtendedFeaturesInput e = FullInput();
              e.flagsA = 0xff;
              return e;
            }()))),
            0);
  // Proves that there is something to clear; otherwise the checks after the next read could pass
  // without any reset.
  ASSERT_TRUE(fileSettings.loadedEnciphered);
  EXPECT_EQ(Read(Bytes(600, 0)), 0);
  EXPECT_EQ(fileSettings.dungeonVersion, '@');
  EXPECT_FALSE(fileSettings.loadedEnciphered || fileSettings.newTextFormat || fileSettings.dungeonAsksRecording || fileSettings.actuatorRepairDone ||
               fileSettings.dungeonForcesQKRules || fileSettings.wideActuators || fileSettings.overlayActive || fileSettings.hiddenGroupsEnabled ||
               fileSettings.extendedGroupFlags || fileSettings.wideTimers);
  EXPECT_EQ(savedGraphicsSignature[0] | savedGraphicsSignature[1] | savedVyrGraphicsSignature[0] |
                savedVyrGraphicsSignature[1],
            0u);
  EXPECT_EQ(fileSettings.spellFilterLocation, 0);
  EXPECT_EQ(Bytes(fileSettings.hintFileKey, fileSettings.hintFileKey + 8), Bytes(8, 0));
  EXPECT_EQ(fileSettings.mapDataSize, 0u);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 0);
  EXPECT_EQ(GetDSALevelEntry(0, 0), kNoDSA);
}

// The engine's writer and the builder's give the same bytes for the same
// inputs, and each reader takes the other's section.
TEST_F(ExtendedFeaturesTest, EngineAndBuilderWriteTheSameBytes) {
  ExtendedFeaturesInput in = FullInput();
  in.version = 'B';
  in.flagsA = 0xa9 | 0x10 | 0x40;        // what a save writes, asking for recording, forcing the rules
  in.flagsB = 0x20 | 0x02 | 0x08 | 0x01;  // hidden groups, the rules, an overlay
  in.overlay = 5;                         // the current overlay 4, + 1
  for (int i = 0; i < 4; ++i) in.overlayParameters[i] = 100 + i;

  // The same state in the engine.
  ASSERT_TRUE(AllocateObjectIndex(5));
  for (int i = 0; i < 5; ++i) {
    ObjectIndirectIndex.objectIndexDB[i] = in.indexDatabase[i];
    ObjectIndirectIndex.objectIndexRecord[i] = in.indexRecord[i];
  }
  // The engine's state is assigned field by field and not loaded from the built section, so a
  // mistake made alike by the engine's reader and writer would still show.
  fileSettings.dungeonVersion = 'B';
  fileSettings.dungeonAsksRecording = fileSettings.dungeonForcesQKRules = true;
  fileSettings.hiddenGroupsEnabled = qkRules = fileSettings.overlayActive = true;
  fileSettings.mapDataSize = in.mapDataSize;
  std::memcpy(savedGraphicsSignature, in.graphicsSignature, sizeof savedGraphicsSignature);
  std::memcpy(savedVyrGraphicsSignature, in.vyrGraphicsSignature, sizeof savedVyrGraphicsSignature);
  fileSettings.spellFilterLocation = in.spellFilterLocation;
  std::memcpy(fileSettings.hintFileKey, in.hintFileKey, sizeof fileSettings.hintFileKey);
  gameInformationText = in.gameInformation;
  for (const builder::LevelIndexEntry& e : in.levelIndex) SetDSALevelEntry(e.level, e.slot, e.dsa);
  view.GetViewportOverlayParameters = CurrentOverlay;

  const Bytes engine = Written();
  const Bytes built = builder::WriteExtendedFeaturesSection(in);
  EXPECT_EQ(engine, built);

  const builder::SectionReadResult r = builder::ReadExtendedFeaturesSection(engine.data(), engine.size());
  EXPECT_EQ(r.status, SectionStatus::kPresent) << r.problem;
  EXPECT_EQ(r.size, engine.size());
  EXPECT_EQ(r.fields.levelIndex.size(), 3u);

  // The engine reads its own section back to the same state.
  EXPECT_EQ(Read(engine), static_cast<int32_t>(engine.size()));
  EXPECT_EQ(Written(), built);
}

TEST_F(ExtendedFeaturesTest, ASaveAlwaysDeclaresTheCurrentForms) {
  ASSERT_TRUE(AllocateObjectIndex(1));
  fileSettings.dungeonVersion = 'A';
  const Bytes out = Written();
  const builder::SectionReadResult r = builder::ReadExtendedFeaturesSection(out.data(), out.size());
  ASSERT_EQ(r.status, SectionStatus::kPresent) << r.problem;
  EXPECT_EQ(r.fields.flagsA, 0xa9);
  EXPECT_EQ(r.fields.flagsB, 0x20u);
  EXPECT_EQ(r.fields.version, 'B');
  EXPECT_EQ(r.fields.overlay, 0);
  EXPECT_EQ(r.dsaCount, 0);
  EXPECT_EQ(r.size, 512u + 3u + 3u);  // no DSAs and no check word; the level index's end
}

// Each checked field, damaged alone: the section is reported as damaged.
TEST_F(ExtendedFeaturesTest, ChecksumDamageInEachCheckedField) {
  const Bytes good = builder::WriteExtendedFeaturesSection(FullInput());
  // The section's layout gives the offsets: 512 bytes of header, then 5 database bytes, then 5
  // records of 2 bytes. So 512 + 2 is the third database byte, and 512 + 5 + 3 is the second byte
  // of the second record.
  struct Case {
    const char* name;
    size_t at;
    bool refreshHeader;  // keep the header's own check good
  } cases[] = {
      {"an index database byte", 512 + 2, false},
      {"an index record byte", 512 + 5 + 3, false},
      {"the database check", 24, true},
      {"the record check", 28, true},
      {"the header check", 32, false},
      {"a header byte", 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.at] ^= 0x40;
    // The checks stored at 24 and 28 lie in the header, so changing one also breaks the header's
    // own check. Renewing that check leaves only the one under test to fail.
    if (c.refreshHeader) builder::RefreshHeaderCheck(bad);
    Headless().boxes.clear();
    EXPECT_EQ(Read(bad), kExtendedFeaturesDamaged);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>({"Extended features damaged", "System Error  14937623\nExtended features damaged"}));
    EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 0);
  }
}

// Counts, lengths and indexes from the file are checked before anything is
// allocated or read.
TEST_F(ExtendedFeaturesTest, HostileCountsAndLengthsAreDamage) {
  const Bytes good = builder::WriteExtendedFeaturesSection(FullInput());
  // The level index closes the section: three entries of 3 bytes and 3 more bytes that end it.
  // Byte 1 of an entry is its slot.
  const size_t levelIndexAt = good.size() - 3 * 4;
  // An index entry takes 3 bytes, so the size of 0xffffffff entries would wrap in 32 bits to
  // 0xfffffffd, which is -3 as a signed number and would pass a simple size test. 0x1000 entries
  // need 12288 bytes, and the whole file has 568.
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    bool header;
    size_t cut;  // keep this many bytes (0: all)
  } cases[] = {
      {"no index entries", 20, 0, true, 0},
      {"more entries than an index can hold", 20, 0xff81, true, 0},
      {"an entry count that overflows", 20, 0xffffffffu, true, 0},
      {"more entries than the file has", 20, 0x1000, true, 0},
      {"game information longer than the file", 44, 0x7fffffff, true, 0},
      {"game information of 4 GB", 44, 0xffffffffu, true, 0},
      {"a level index slot of 32", levelIndexAt + 1, 32, false, 0},
      {"a level index without its end", 0, 0, false, good.size() - 3},
      {"game information cut short", 0, 0, false, 512 + 15 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    if (c.header) {
      Put32(bad, c.at, c.value);
      // Without this the read would stop at the header check and never reach the count or length
      // under test.
      builder::RefreshHeaderCheck(bad);
    } else if (c.cut) {
      // At 512 + 15 + 10 only 10 of the 29 text bytes are left; at the full size less 3 the level
      // entries are whole but nothing ends them.
      bad.resize(c.cut);
    } else {
      bad[c.at] = static_cast<uint8_t>(c.value);
    }
    EXPECT_EQ(Read(bad), kExtendedFeaturesDamaged);
    EXPECT_EQ(LastSystemErrorCode(), 14937623);
    EXPECT_EQ(gameInformationText, "");
  }
}

TEST_F(ExtendedFeaturesTest, GameInformationDefaultAndItsLengthFollowsTheText) {
  ExtendedFeaturesInput in = FullInput();
  in.gameInformation.clear();
  ASSERT_GT(Read(builder::WriteExtendedFeaturesSection(in)), 0);
  EXPECT_EQ(gameInformationText, "No game information was provided");
  EXPECT_EQ(fileSettings.gameInformationLength, 32);

  // Saving writes those 32 characters; a load and save cycle keeps them.
  Bytes saved = Written();
  builder::SectionReadResult r = builder::ReadExtendedFeaturesSection(saved.data(), saved.size());
  ASSERT_EQ(r.status, SectionStatus::kPresent) << r.problem;
  EXPECT_EQ(r.fields.gameInformation, "No game information was provided");
  ASSERT_GT(Read(saved), 0);
  EXPECT_EQ(fileSettings.gameInformationLength, 32);
  EXPECT_EQ(Written(), saved);

  // The player edits the text: the length a save writes follows it.
  gameInformationText = "Edited";
  // The length is kept apart from the text, and a save writes that length. Without this call after
  // an edit it would stay at 32 for a text of 6 characters.
  dungeonFiles.GameInformationChanged = OnGameInformationChanged;
  dungeonFiles.GameInformationChanged();
  EXPECT_EQ(fileSettings.gameInformationLength, 6);
  saved = Written();
  r = builder::ReadExtendedFeaturesSection(saved.data(), saved.size());
  EXPECT_EQ(r.fields.gameInformation, "Edited");
}

// Scripts inside the section come with the scripting machine; until then a
// file with scripts is refused, and so is saving a game that has them.
TEST_F(ExtendedFeaturesTest, ScriptsAreRefusedWithAClearMessage) {
  Bytes withScripts = builder::WriteExtendedFeaturesSection(FullInput());
  // Byte 38 of the header belongs to the number of DSAs. The 200 zeros added below give the file
  // room for one, so the refusal is for the script and not for a file that ends too soon.
  withScripts[38] = 1;
  builder::RefreshHeaderCheck(withScripts);
  withScripts.resize(withScripts.size() + 200, 0);
  EXPECT_EQ(Read(withScripts), kExtendedFeaturesDamaged);
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_NE(BoxTexts().back().find("dungeon scripts"), std::string::npos) << BoxTexts().back();

  ClearFatalError();
  Headless().boxes.clear();
  ASSERT_TRUE(AllocateObjectIndex(1));
  SetDSA(DSATable, 3, NewDSADescriptor());
  const int out = CreateFile("refused.dat", "wb", false);
  ASSERT_GE(out, 1);
  EXPECT_FALSE(WriteExtendedFeatures(out));
  CloseFile(out);
  // The refusal comes before the first byte is written, so no half section is left in the file.
  EXPECT_EQ(dir.Read("refused.dat"), "");
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("dungeon scripts"), std::string::npos);
}

// With a script machine in place the DSAs go through the checked stream.

TEST_F(ExtendedFeaturesTest, DSAsTravelThroughTheRunningCheck) {
  scripts.ReadDSA = vyrtest::ReadDSAFixedFields;
  scripts.WriteDSA = vyrtest::WriteDSAFixedFields;
  ASSERT_TRUE(AllocateObjectIndex(2));
  for (int n : {7, 200}) {
    DSADescriptor* dsa = NewDSADescriptor();
    std::snprintf(dsa->name, sizeof dsa->name, "Script %d", n);
    SetDSA(DSATable, n, dsa);
  }
  const Bytes good = Written();
  // The header, 2 index entries of 3 bytes, 2 DSAs, a 4-byte check over the DSAs and the 3-byte
  // end of the level index make 725.
  ASSERT_EQ(good.size(), 512u + 6u + 2u * 100u + 4u + 3u);
  ASSERT_EQ(Read(good), static_cast<int32_t>(good.size()));
  EXPECT_EQ(CountDSAs(), 2);
  ASSERT_NE(GetDSA(DSATable, 200), nullptr);
  EXPECT_STREQ(GetDSA(DSATable, 200)->name, "Script 200");
  EXPECT_EQ(DSATable.mode, 1);

  // The DSAs start at 512 + 6 and each begins with its number, low byte first. Setting the second
  // byte to 1 turns 7 into 256 + 7 = 263, and setting the byte at 100 to 7 makes the second DSA
  // repeat the first.
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    const char* box;
  } cases[] = {
      {"a DSA byte", 512 + 6 + 4 + 10, 'x', "System Error  0\nImproper DSA checksum"},
      {"the stored check", 512 + 6 + 200, 0x55, "System Error  0\nImproper DSA checksum"},
      {"a DSA number above 255", 512 + 6 + 1, 1, "System Error  0\nDSA number greater than 255"},
      {"the same DSA twice", 512 + 6 + 100, 7, "System Error  0\nDuplicate DSA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.at] = c.value;
    Headless().boxes.clear();
    EXPECT_EQ(Read(bad), kExtendedFeaturesDamaged);
    // A changed number would break the checksum too, yet the message about the number is the one
    // shown, so numbers have to be tested as they are read, before the check that follows the
    // DSAs.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(CountDSAs(), 0);
  }
}

}  // namespace
