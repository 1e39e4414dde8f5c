// The tests' way into the main dialog: the game state they set up and read back, and the
// steps of a game that the message map and the dialog's own life otherwise call.
#pragma once

#include <string>

#include "game/GameDlg.h"
#include "tests/game/Board.h"
#include "tests/ranking/RankingStoreAccess.h"

struct CGameDlgTestAccess {
  explicit CGameDlgTestAccess(CGameDlg& dlg)
      : dlg(dlg),
        board(dlg.board),
        store(dlg.store),
        level(dlg.level),
        originX(dlg.originX),
        originY(dlg.originY),
        cellWidth(dlg.cellWidth),
        cellHeight(dlg.cellHeight),
        areaWidth(dlg.areaWidth),
        areaHeight(dlg.areaHeight),
        scoreText(dlg.scoreText),
        appIcon(dlg.appIcon) {}

  void Deal() { dlg.Deal(); }
  void OnBoardClick(UINT flags, CPoint point) { dlg.OnBoardClick(flags, point); }
  bool RecordScore() { return dlg.RecordScore(); }
  bool EnterScore(int entryLevel, int entryScore, const std::string& name) {
    return dlg.EnterScore(entryLevel, entryScore, name);
  }
  bool HoldsDrawingTools() const { return dlg.HoldsDrawingTools(); }

  CGameDlg& dlg;
  Board& board;
  RankingStore& store;
  int& level;
  int& originX;
  int& originY;
  int& cellWidth;
  int& cellHeight;
  int& areaWidth;
  int& areaHeight;
  CString& scoreText;
  HICON& appIcon;
};

inline CGameDlgTestAccess Inside(CGameDlg& dlg) { return CGameDlgTestAccess(dlg); }
// For the tests that read a dialog they were given as const.
inline CGameDlgTestAccess Inside(const CGameDlg& dlg) {
  return CGameDlgTestAccess(const_cast<CGameDlg&>(dlg));
}
