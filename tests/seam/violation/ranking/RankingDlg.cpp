// A ranking file that reaches into the game for its tables.
#include "game/GameDlg.h"
