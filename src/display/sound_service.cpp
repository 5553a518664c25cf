/*
 * Gives callers a do-nothing request, so calls need no null check.
 */
#include "display/sound_service.h"

const SoundService kSilentSound = {
    .RequestSound = [](SoundId, Square, SoundMode) {},
};

SoundService sound = kSilentSound;
