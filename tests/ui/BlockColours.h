// The game's block colours as the pixels of a grabbed widget.
#pragma once

#include <QColor>

#include "game/GameDlg.h"

namespace blockcolours {

inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QRgb Fill(int v) { return ToQRgb(CGameDlg::kPalette[v].Fill()); }
inline QRgb Outline(int v) { return ToQRgb(CGameDlg::kPalette[v].Outline()); }

}  // namespace blockcolours
