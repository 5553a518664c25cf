// Start-up of the game: every subsystem registers its routines and the frame
// services it provides, by explicit calls in a fixed order.
#pragma once

void RegisterSubsystems();
