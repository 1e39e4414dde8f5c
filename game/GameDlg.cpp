// The main dialog's life: construction, initialisation and tear-down.
#include "game/GameDlg.h"

#include "platform/App.h"
#include "platform/Files.h"
#include "platform/Menu.h"

namespace {
// Smaller blocks, so more of them, at each level; the level menu and ranking.txt's tables
// count the same levels.
constexpr int kBlockSizes[kLevelCount] = {25, 20, 15};
constexpr UINT kRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
}  // namespace

int CGameDlg::BlockSize(int level) {
  return level >= 1 && level <= kLevelCount ? kBlockSizes[level - 1] : 0;
}

BEGIN_MESSAGE_MAP(CGameDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_LBUTTONDOWN_HANDLER(OnBoardClick)
ON_COMMAND(ID_EXIT, OnExit)
ON_COMMAND(ID_HIGH_SCORE, OnHighScore)
ON_COMMAND(ID_LEVEL1, OnLevel1)
ON_COMMAND(ID_LEVEL2, OnLevel2)
ON_COMMAND(ID_LEVEL3, OnLevel3)
ON_COMMAND(ID_HOW_TO_PLAY, OnHowToPlay)
ON_COMMAND(ID_ABOUT, OnAbout)
ON_UPDATE_COMMAND_UI(ID_LEVEL1, OnUpdateLevel1)
ON_UPDATE_COMMAND_UI(ID_LEVEL2, OnUpdateLevel2)
ON_UPDATE_COMMAND_UI(ID_LEVEL3, OnUpdateLevel3)
ON_COMMAND(ID_NEW_GAME, OnNewGame)
END_MESSAGE_MAP()

CGameDlg::CGameDlg(CWnd* parent) : CDialog(IDD, parent), appIcon(::LoadIcon(IDR_MAINFRAME)) {}

CGameDlg::~CGameDlg() = default;

void CGameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SCORE, scoreText);
}

BOOL CGameDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  if (CMenu* sysMenu = GetSystemMenu(FALSE)) {
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      sysMenu->AppendMenu(MF_SEPARATOR);
      sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
  }

  SetIcon(appIcon, TRUE);
  SetIcon(appIcon, FALSE);

  store.FindRankingFile(CString(platform::ExecutablePath()));
  store.LoadRanking();

  MeasureBoardArea();

  for (int i = 0; i < Board::kColours; ++i) {
    pens[i] = new CPen(PS_SOLID, 1, kPalette[i].Outline());
    brushes[i] = new CBrush(kPalette[i].Fill());
  }

  Deal();
  return TRUE;
}

void CGameDlg::MeasureBoardArea() {
  CRect window, client, frameClient, frameWindow;
  GetWindowRect(&window);
  GetClientRect(&client);
  CWnd* frame = GetDlgItem(IDC_BOARD_FRAME);
  if (frame) {
    frame->GetClientRect(&frameClient);
    frame->GetWindowRect(&frameWindow);
  }
  // Taken while the dialog still stands at its template position, before it is centred:
  // the screen x of the frame is then its client x plus the dialog's left border.
  originX = frameClient.left + frameWindow.left;
  originY = frameClient.bottom + frameWindow.top - (window.bottom - client.bottom);
  areaWidth = frameClient.right - frameClient.left;
  areaHeight = frameClient.bottom - frameClient.top - 8;
}

void CGameDlg::PostNcDestroy() {
  for (int i = 0; i < Board::kColours; ++i) {
    delete pens[i];
    pens[i] = nullptr;
    delete brushes[i];
    brushes[i] = nullptr;
  }
  CDialog::PostNcDestroy();
}

HICON CGameDlg::OnQueryDragIcon() { return appIcon; }

void CGameDlg::Repaint() { RedrawWindow(nullptr, nullptr, kRepaint); }

bool CGameDlg::HoldsDrawingTools() const {
  for (int i = 0; i < Board::kColours; ++i) {
    if (pens[i] || brushes[i]) return true;
  }
  return false;
}
