// The about box: its template does all the work, so only the class's id is kept here.
#include "dialogs/VersionDlg.h"

BEGIN_MESSAGE_MAP(CVersionDlg, CDialog)
END_MESSAGE_MAP()

CVersionDlg::CVersionDlg() : CDialog(IDD) {}

CVersionDlg::~CVersionDlg() = default;
