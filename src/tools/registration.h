// Start-up registration of the companion tools: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterToolsSubsystem();
