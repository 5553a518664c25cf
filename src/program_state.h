// The one program-wide reset: every service table back to its default and
// every subsystem's state back to a fresh start, in the order of the layers.
// Start-up runs it before the registration; every test fixture and fuzz
// target runs it before each case.
#pragma once

void ResetProgramState();
