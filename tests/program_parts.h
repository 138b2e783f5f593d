// The whole of scc, for a test, a benchmark or a fuzzing harness that has a main of its own: the
// program's main is renamed sccMain, and every other part is used as it stands.
#pragma once

#define main sccMain
#include "../main.cpp"
#undef main
