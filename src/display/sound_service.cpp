#include "display/sound_service.h"

const SoundService kSilentSound = {
    .RequestSound = [](int32_t, int32_t, int32_t, int32_t) {},
};

SoundService sound = kSilentSound;
