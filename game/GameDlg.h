// The main dialog: it owns the whole game — the board and its rules, the turn, the score
// line, the drawing tools, the ranking tables and their file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "ranking/LevelRanking.h"
#include "res/resource.h"

class CCmdUI;
class CMenu;

class CGameDlg : public CDialog {
 public:
  static constexpr int kGridSize = 50;
  static constexpr std::int16_t EMPTY = -1;
  static constexpr int IDD = IDD_QUELLMAR_DIALOG;

  explicit CGameDlg(CWnd* parent = nullptr);
  ~CGameDlg() override;

  // Board and deal.
  void Deal();
  // Group removal and settling.
  int RemoveGroup(int column, int row, int colour);
  void DropBlocks();
  void MoveColumn(int target, int source);
  void ShiftColumns();
  // One turn for a left-button press at point (client pixels).
  void OnBoardClick(UINT flags, CPoint point);

  // Ranking file.
  void LoadRanking();
  void SaveRanking();
  // Offers the finished game's score to the level's table; 1 when it entered.
  int RecordScore();
  // Sets besideRankingPath and userRankingPath for the executable at exePath (empty when its
  // folder could not be found), then chooses rankingPath.
  void FindRankingFile(const CString& exePath);
  // rankingPath becomes the file beside the executable where its folder takes a new file,
  // else the one in the user's data folder (else the one beside, to be reported).
  void ChooseRankingFile();
  // Reads the tables again from the file, keeping in them the entries not yet saved.
  void ReloadRanking();
  // Takes the lock of rankingPath (making the user's folder first when it is in use); false,
  // with the reason for the message, if it could not.
  bool LockRanking(platform::FileLock& lock, CString& reason);
  // Writes the tables to rankingPath; false, with the reason for the message, if it failed.
  bool WriteRanking(CString& reason);
  void ShowSaveFailure(const CString& reason);
  // After the name is known: under the file's lock, reads the tables again, finds the
  // score's place in the fresh table, inserts it and saves. 1 when it entered.
  int EnterScore(int entryLevel, int entryScore, const std::string& name);

  BOOL OnInitDialog() override;

  // What a screen reader says of the board.
  CString GetAccessibleName() const override;
  CString GetAccessibleDescription() const override;

  // In the order of the dialog's declaration.
  HICON appIcon;
  int originX = 0;
  int originY = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
  int rows = 0;
  int columns = 0;
  int level = 1;
  int score = 0;
  int clearedCount = 0;
  CPen* pens[4] = {};
  CBrush* brushes[4] = {};
  int paletteRed[4];
  int paletteGreen[4];
  int paletteBlue[4];
  std::int16_t grid[kGridSize][kGridSize] = {};  // [column][row]; row 0 is the bottom row
  CString rankingPath;
  CString scoreText;
  LevelRanking rankings[3];
  // Not one of the dialog's declared members: set when a ranking.txt was there but could not
  // be read whole, so that no save of this run replaces what it holds.
  bool rankingUnreadable = false;
  // The two places of ranking.txt; rankingPath is one of them.
  CString besideRankingPath;
  CString userRankingPath;
  // Entries whose save failed, put into every fresh read until a save takes them.
  struct UnsavedEntry {
    int level;
    int score;
    std::string name;
  };
  std::vector<UnsavedEntry> unsavedEntries;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;

  void OnPaint();
  HICON OnQueryDragIcon();

  // Commands and menus.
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
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

  DECLARE_MESSAGE_MAP()

 private:
  void MeasureBoardArea();
  void ChangeLevel(int n);
};

// ranking.txt in the folder of the executable at exePath (file-system bytes); empty when
// exePath is empty or names no folder.
CString RankingPathFor(const CString& exePath);
