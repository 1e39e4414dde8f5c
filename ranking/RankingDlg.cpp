// The ranking dialog: fills the list from the table it is given and, in entry mode, takes the
// player's name from the edit box.
#include "ranking/RankingDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The longest name the box takes, in bytes: six double-byte characters.
constexpr int kNameBytes = 12;
}  // namespace

BEGIN_MESSAGE_MAP(CRankingDlg, CDialog)
END_MESSAGE_MAP()

CRankingDlg::CRankingDlg(CWnd* parent) : CDialog(IDD, parent) {}

CRankingDlg::~CRankingDlg() = default;

void CRankingDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RANKING_LIST, rankList);
  DDX_Text(pDX, IDC_PLAYER_NAME, playerName);
  // A 13-byte name fails here, after playerName has taken it but before title and message are
  // read.
  DDV_MaxChars(pDX, playerName, kNameBytes);
  DDX_Text(pDX, IDC_RANKING_GROUP, title);
  DDX_Text(pDX, IDC_RANKING_MESSAGE, message);
}

BOOL CRankingDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  CWnd* nameBox = GetDlgItem(IDC_PLAYER_NAME);
  if (nameBox) nameBox->EnableWindow(entryMode);
  // The message above the box names it only while there is one; in the view there is none.
  if (nameBox) nameBox->SetAccessibleName(CString::Text("名前"));

  title.Format(CString::Text("レベル %d のランキング").c_str(), level);
  if (entryMode) {
    message = CString::Text("Great!あなたはランキング入りしました。名前を入れてください。");
    if (nameBox) nameBox->SetFocus();
  } else {
    message = "";
  }
  UpdateData(FALSE);

  rankList.InsertColumn(0, CString::Text("順位").c_str(), LVCFMT_RIGHT, 50);
  rankList.InsertColumn(1, CString::Text("得点").c_str(), LVCFMT_RIGHT, 50);
  rankList.InsertColumn(2, CString::Text("名前").c_str(), LVCFMT_LEFT, 120);

  if (table && level >= 1 && level <= kLevelCount) {
    for (int i = 0; i < std::min(table->count, LevelRanking::kMaxEntries); ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", i + 1);
      rankList.InsertItem(i, text);
      std::snprintf(text, sizeof text, "%d", table->scores[i]);
      rankList.SetItemText(i, 1, text);
      const std::string name(table->names[i], strnlen(table->names[i], LevelRanking::kNameSize));
      rankList.SetItemText(i, 2, name.c_str());
    }
  }
  return TRUE;
}

void CRankingDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (entryMode && playerName.IsEmpty()) playerName = "no name";
  // Puts "no name" into the box too, so that another read of the controls in CDialog::OnOK does
  // not bring the empty text back.
  UpdateData(FALSE);
  CDialog::OnOK();
}
