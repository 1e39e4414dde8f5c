// The main dialog: it holds the board and the scores, maps the player's presses to cells,
// plays the tones, paints the blocks and the score line, and runs the menu commands.
#pragma once

#include <string>

#include "game/Board.h"
#include "platform/CString.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "ranking/RankingStore.h"
#include "res/resource.h"

class CCmdUI;

// One colour of the blocks; the block's outline is 10 darker in each component.
struct BlockColour {
  int red, green, blue;
  constexpr COLORREF Fill() const { return RGB(red, green, blue); }
  constexpr COLORREF Outline() const { return RGB(red - 10, green - 10, blue - 10); }
};

class CGameDlg : public CDialog {
 public:
  static constexpr int IDD = IDD_QUELLMAR_DIALOG;
  static constexpr BlockColour kPalette[Board::kColours] = {
      {255, 150, 150}, {100, 255, 255}, {255, 255, 100}, {100, 255, 100}};

  // The block size in pixels of level 1, 2 or 3: smaller blocks, so more of them, at each
  // level; 0 for any other level.
  static int BlockSize(int level);

  explicit CGameDlg(CWnd* parent = nullptr);
  ~CGameDlg() override;

  BOOL OnInitDialog() override;

  // What a screen reader says of the board.
  CString GetAccessibleName() const override;
  CString GetAccessibleDescription() const override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;

  // One turn for a left-button press at point (client pixels).
  void OnBoardClick(UINT flags, CPoint point);
  void OnPaint();
  HICON OnQueryDragIcon();

  // Commands and menus; the front's update walk calls the OnUpdate handlers.
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnExit();
  void OnHighScore();
  void OnLevel1();
  void OnLevel2();
  void OnLevel3();
  void OnHowToPlay();
  void OnAbout();
  void OnUpdateLevel1(CCmdUI* cmdUI);
  void OnUpdateLevel2(CCmdUI* cmdUI);
  void OnUpdateLevel3(CCmdUI* cmdUI);
  void OnNewGame();

  DECLARE_MESSAGE_MAP()

 private:
  friend struct CGameDlgTestAccess;

  // A new board for the level, sized to the board area, dealt from the seconds clock.
  void Deal();
  // Offers the finished game's score to the level's table; true when it entered.
  bool RecordScore();
  // After the name is known: enters the score into the fresh table and saves; true when it
  // entered, false (with the score alone shown) when the table has filled meanwhile.
  bool EnterScore(int entryLevel, int entryScore, const std::string& name);
  void MeasureBoardArea();
  void ChangeLevel(int n);
  // Asks for the whole client area to be erased and painted before the call returns.
  void Repaint();
  // Whether the pens and brushes of the blocks exist: from initialisation to the window's end.
  bool HoldsDrawingTools() const;

  HICON appIcon;
  Board board;
  RankingStore store;
  int level = 1;
  // Where the board stands in the client area: originX, originY is the bottom-left corner of
  // block (0, 0); cells are cellWidth x cellHeight pixels; the area the deal fills.
  int originX = 0;
  int originY = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
  CString scoreText;
  CPen* pens[Board::kColours] = {};
  CBrush* brushes[Board::kColours] = {};
};
