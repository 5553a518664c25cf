// SmartDiscard, the dungeon's removal of old items when a database runs full,
// as the frame (config.txt, play files) and the layers above reach it until
// it is built. A game without it only keeps full databases full, so the
// defaults do nothing.
#pragma once

#include <cstdint>

struct DiscardService {
  // A config.txt discard line: the parameters of one object name. Default:
  // accepted (0).
  int32_t (*AddDiscardParameters)(const char* name, int32_t count, double a, double b, double c);
  // The discard parameters filled from the configured object names, once the
  // names are loaded. Default: nothing.
  void (*ApplySmartDiscardParameters)();
  // A play file's discard pass: monster groups deactivated and activated
  // again, one SmartDiscard pass; reset also clears the acting champion.
  // Default: nothing.
  void (*PlaybackDiscardPass)(bool reset);
  // The background discard starts again from its first step. Default: nothing.
  void (*RestartSmartDiscard)();
  // Its trace lines on or off. Default: nothing.
  void (*SetSmartDiscardTrace)(bool on);
};

extern const DiscardService kDiscardDefaults;
extern DiscardService discard;
