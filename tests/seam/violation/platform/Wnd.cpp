// A front file that knows the game.
#include "game/GameDlg.h"
#include <game/Turn.h>
