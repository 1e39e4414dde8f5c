/*
 * Builds the about box from its template; CDialog handles its messages.
 */
#include "dialogs/VersionDlg.h"

BEGIN_MESSAGE_MAP(CVersionDlg, CDialog)
END_MESSAGE_MAP()

CVersionDlg::CVersionDlg() : CDialog(IDD) {}

CVersionDlg::~CVersionDlg() = default;
