// The dialog fonts' stand-ins, chosen by fontconfig as the desktop chooses them.
#include <fontconfig/fontconfig.h>

#include "platform/qt/Controls.h"

namespace platform::qt {

QString JapaneseSansSerif() {
  // What `fc-match sans-serif:lang=ja` names: the desktop's sans-serif as it shows Japanese.
  static const QString family = [] {
    QString name;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return name;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* value = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
        name = QString::fromUtf8(reinterpret_cast<const char*>(value));
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return name;
  }();
  return family;
}

}  // namespace platform::qt
