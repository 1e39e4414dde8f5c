// The help dialog: the texts of its two pages, each joined from its pieces, and the radio
// buttons that switch between them.
#include "dialogs/HelpDlg.h"

namespace {

// Each page is its pieces joined with nothing between them. The rules page ends without a
// line break; every line of the operation page ends with CR LF.
constexpr const char* kRulesPage[] = {
    "・クエルマーは、連続した同じ色のブロックを、クリックすることで消していき、"
    "全部消去したときの得点を競うゲームです。\r\n\r\n",
    "・得点は、連続ブロックが４つ以上でないと得られません。４つのとき１６点、５つのとき２５点…"
    "というふうに、",
    "消したブロック数の２乗が得点になるので、一度にたくさん消したほうが高得点になります。\r\n\r\n",
    "・レベルを変えると、ブロックの大きさが変わりますが、ルールは基本的に同じです。",
};

constexpr const char* kOperationPage[] = {
    "　[ファイル]-[新規]　途中でやめてブロックを再配置するときに使います。\r\n",
    "　[ファイル]-[ハイスコア]　現在のレベルのハイスコア（TOP10）を表示します。\r\n",
    "　[ファイル]-[QuellMarの終了]　ゲームを終わります。\r\n",
    "　[レベル]　レベルを切り替えます。\r\n",
    "　[ヘルプ]-[遊び方]　この画面を表示します。\r\n",
    "　[ヘルプ]-[QuellMarについて]　バージョンと著作権を表示します。\r\n",
};

// N is deduced from the array, so a piece added to either page is joined with no change here.
template <std::size_t N>
CString Join(const char* const (&pieces)[N]) {
  CString text = CString::Text(pieces[0]);
  for (std::size_t i = 1; i < N; ++i) text += CString::Text(pieces[i]);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CHelpDlg, CDialog)
ON_BN_CLICKED(IDC_RULES_PAGE, OnPageRadio)
ON_BN_CLICKED(IDC_OPERATION_PAGE, OnPageRadio)
END_MESSAGE_MAP()

CHelpDlg::CHelpDlg(CWnd* parent) : CDialog(IDD, parent) {}

CHelpDlg::~CHelpDlg() = default;

void CHelpDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_HELP_TEXT, helpText);
  DDX_Radio(pDX, IDC_RULES_PAGE, page);
}

BOOL CHelpDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (page)
    ShowOperationPage();
  else
    ShowRulesPage();
  return TRUE;
}

void CHelpDlg::ShowRulesPage() {
  helpText = Join(kRulesPage);
  UpdateData(FALSE);
}

void CHelpDlg::ShowOperationPage() {
  helpText = Join(kOperationPage);
  UpdateData(FALSE);
}

void CHelpDlg::OnPageRadio() {
  // Until this read, page holds the earlier choice and the test below would show the old text
  // again. The read also fills helpText from its control, which the chosen page then replaces.
  UpdateData(TRUE);
  if (page)
    ShowOperationPage();
  else
    ShowRulesPage();
}
