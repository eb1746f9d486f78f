// The main window's font policy (see Fonts.h).
#include "controls/Fonts.h"

#include "platform/Errors.h"
#include "resources/Layout.h"

namespace {

constexpr int kDesignDpi = 96;

// Returns the font description of the window font at dpi: Tahoma 8 pt.
LOGFONTW WindowFont(int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(8, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  return lf;
}

// Returns the font of the web link: MS Sans Serif 11 px (scaled), underlined.
LOGFONTW LinkFont(const Scaler& scaler) {
  LOGFONTW lf{};
  lf.lfHeight = -scaler.Scale(11);
  lf.lfWeight = FW_NORMAL;
  lf.lfUnderline = TRUE;
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
  return lf;
}

// Returns true when the system gave font the face it was asked for.
bool HasFace(HDC dc, HFONT font, const wchar_t* face) {
  if (dc == nullptr || font == nullptr) return false;
  SelectGuard sel(dc, font);
  wchar_t actual[LF_FACESIZE] = L"";
  if (GetTextFaceW(dc, LF_FACESIZE, actual) == 0) return false;
  return lstrcmpiW(actual, face) == 0;
}

// Narrow face whose widths for our captions lie within a pixel of Tahoma's,
// for systems without Tahoma (Wine without its own fonts substitutes a much
// wider face, which would clip the labels sized for the design font).
constexpr wchar_t kFallbackFace[] = L"DejaVu Sans Condensed";

// Returns font, made from lf, when the system gave it lf's face; else the
// fallback face in the same height and style if the system has that; else
// font. Takes ownership of font.
HFONT WithFallback(HDC dc, HFONT font, const LOGFONTW& lf) {
  if (font == nullptr || HasFace(dc, font, lf.lfFaceName)) return font;
  LOGFONTW alt = lf;
  lstrcpynW(alt.lfFaceName, kFallbackFace, LF_FACESIZE);
  HFONT fallback = CreateFontIndirectW(&alt);
  if (fallback != nullptr && HasFace(dc, fallback, kFallbackFace)) {
    DeleteObject(font);
    return fallback;
  }
  if (fallback != nullptr) DeleteObject(fallback);
  return font;
}

// Returns the text height of font on dc.
int TextHeight(HDC dc, HFONT font) {
  if (dc == nullptr) return 0;
  SelectGuard sel(dc, font);
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return 0;
  return tm.tmHeight;
}

int ScreenDpi(HDC dc) {
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

FormFonts MakeFormFonts() {
  // One screen device context serves every measurement (each costs a round
  // trip to the window system), and the font asked for is kept when the
  // system gives its face.
  const ScreenDC dc(GetDC(nullptr));
  const int dpi = ScreenDpi(dc.get());
  const LOGFONTW lf = WindowFont(dpi);
  HFONT requested = CreateFontIndirectW(&lf);
  if (requested == nullptr) throw EError(u"Cannot create the window font");
  FormFonts fonts;
  // The scale follows the window font as the system gives "Tahoma".
  fonts.scaler = ScalerFor(dpi, TextHeight(dc.get(), requested), kDesignTextHeight);
  fonts.window.reset(WithFallback(dc.get(), requested, lf));
  const LOGFONTW link = LinkFont(fonts.scaler);
  fonts.link.reset(WithFallback(dc.get(), CreateFontIndirectW(&link), link));
  if (fonts.link.get() == nullptr) throw EError(u"Cannot create the link font");
  return fonts;
}
