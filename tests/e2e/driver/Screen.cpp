// Screen reading for the driver: a control's pixels compared with the system
// icons or a text drawn in this process; a window's picture saved to a file.
#include "Screen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace e2e {

namespace {

// Owns a memory bitmap selected into a memory DC, with its pixels readable.
class Canvas {
 public:
  // Builds a 32-bit top-down DIB section and selects it into a memory DC, so GDI drawing and
  // BitBlt into Dc() land in bits_, where row y starts at y * width. If any step fails, Ok() is
  // false. old_ is set only when the selection happened.
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  // The original object is selected back before the bitmap is deleted, because GDI will not delete
  // a bitmap that is still selected into a DC.
  ~Canvas() {
    if (dc_ && old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool Ok() const { return dc_ && bitmap_ && bits_; }
  HDC Dc() const { return dc_; }
  // A 32-bit BI_RGB pixel holds blue in the low byte, then green, then red; the top byte is masked
  // off so comparisons ignore it. There is no bounds check: callers keep x below Width() and y
  // below Height().
  DWORD Pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD* bits_ = nullptr;
};

// Copies the screen's pixels of r (screen coordinates) into canvas.
bool CopyScreen(const Canvas& canvas, const RECT& r) {
  // Copies a block the size of r from r's top-left corner on the screen into the canvas at 0,0.
  // The canvas must be at least that size, and every caller makes it exactly that size.
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  const BOOL copied = BitBlt(canvas.Dc(), 0, 0, r.right - r.left, r.bottom - r.top, screen,
                            r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return copied != 0;
}

// Swaps the byte order from 0x00RRGGBB to COLORREF's 0x00BBGGRR; for example, pixel 0x00FF8000
// becomes RGB(255, 128, 0).
COLORREF AsColorRef(DWORD pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Every channel may differ by up to 48: a red of 0x80 is near 0xB0 (48 apart) but not near 0xB1
// (49 apart).
bool Near(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > 48) return false;
  }
  return true;
}

// Returns how many pixels differ between the two canvases.
int Differences(const Canvas& a, const Canvas& b) {
  // Walks a's size only, so b must be at least as large; callers build both canvases from the same
  // w and h.
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!Near(a.Pixel(x, y), b.Pixel(x, y))) ++n;
  return n;
}

struct SystemIcon {
  LPCWSTR id;
  const wchar_t* kind;
};

// Ties keep the earlier entry, because only a strictly smaller difference replaces the best.
const SystemIcon kSystemIcons[] = {
    {IDI_ERROR, L"error"},
    {IDI_INFORMATION, L"information"},
    {IDI_WARNING, L"warning"},
    {IDI_QUESTION, L"question"},
};

}  // namespace

// The client rectangle is mapped to screen coordinates as its two corner points, so the screen
// copy and each redrawn icon cover the same w by h area.
std::wstring IdentifySystemIcon(HWND iconControl) {
  RECT r{};
  if (!GetClientRect(iconControl, &r) || r.right <= 0 || r.bottom <= 0) return L"";
  MapWindowPoints(iconControl, nullptr, reinterpret_cast<POINT*>(&r), 2);
  const int w = r.right - r.left, h = r.bottom - r.top;
  Canvas shown(w, h);
  if (!shown.Ok() || !CopyScreen(shown, r)) return L"";
  // Icons leave their corners transparent: the corner shows the background.
  const COLORREF fill = AsColorRef(shown.Pixel(0, 0));

  std::wstring best;
  // Starting at w * h means a candidate is taken only if some of its pixels match.
  int bestDiff = w * h;
  for (const auto& icon : kSystemIcons) {
    Canvas drawn(w, h);
    if (!drawn.Ok()) continue;
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(drawn.Dc(), &all, brush);
    DeleteObject(brush);
    HICON handle = LoadIconW(nullptr, icon.id);  // shared: not destroyed
    // Each icon is stretched to the control's size, so a control of any size compares pixel for
    // pixel.
    if (!handle || !DrawIconEx(drawn.Dc(), 0, 0, handle, w, h, 0, nullptr, DI_NORMAL)) continue;
    // Only one pixel in twenty may differ: a 32x32 control (1024 pixels) accepts 51 differences
    // (1020) but not 52 (1040).
    const int diff = Differences(shown, drawn);
    if (diff < bestDiff) {
      bestDiff = diff;
      best = icon.kind;
    }
  }
  // Allow a few pixels of blending; anything more is another picture.
  return bestDiff * 20 <= w * h ? best : L"";
}

int TextPixelDifferences(HWND window, RECT part, HFONT font, const std::wstring& text,
                         COLORREF color) {
  RECT client{};
  if (!GetClientRect(window, &client)) return -1;
  // The area is widened by kTextShift on each side and then clipped to the client area; part
  // {10,10,50,30} becomes {8,8,52,32}, which is 44x24.
  InflateRect(&part, kTextShift, kTextShift);
  if (!IntersectRect(&part, &part, &client)) return -1;
  RECT onScreen = part;
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  const int w = part.right - part.left, h = part.bottom - part.top;
  Canvas shown(w, h);
  if (!shown.Ok() || !CopyScreen(shown, onScreen)) return -1;
  std::map<DWORD, int> counts;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ++counts[shown.Pixel(x, y)];
  DWORD background = 0;
  int most = 0;
  // The background is the exact pixel value seen most often. Because the map iterates in ascending
  // order and only a strictly larger count wins, a tie goes to the smaller value.
  for (const auto& [pixel, n] : counts)
    if (n > most) most = n, background = pixel;
  int best = -1;
  for (int dy = -kTextShift; dy <= kTextShift; ++dy) {
    for (int dx = -kTextShift; dx <= kTextShift; ++dx) {
      Canvas drawn(w, h);
      // A failed canvas returns -1 even if some placements were already counted.
      if (!drawn.Ok()) return -1;
      HBRUSH brush = CreateSolidBrush(AsColorRef(background));
      RECT all{0, 0, w, h};
      FillRect(drawn.Dc(), &all, brush);
      DeleteObject(brush);
      // The caller's font is selected back out before the canvas is destroyed; the font is not
      // deleted here.
      HGDIOBJ old = SelectObject(drawn.Dc(), font);
      SetBkMode(drawn.Dc(), TRANSPARENT);
      SetTextColor(drawn.Dc(), color);
      // With dx = dy = 0 the text starts at kTextShift, which is part's original corner. The 5x5
      // offsets (-2 to +2 each way) each draw on a fresh canvas.
      RECT at{kTextShift + dx, kTextShift + dy, w, h};
      DrawTextW(drawn.Dc(), text.c_str(), static_cast<int>(text.size()), &at,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(drawn.Dc(), old);
      const int diff = Differences(shown, drawn);
      if (best < 0 || diff < best) best = diff;
    }
  }
  return best;
}

bool SaveWindowImage(HWND window, const std::wstring& path) {
  RECT r{};
  // GetWindowRect gives the whole window in screen coordinates, frame included.
  return GetWindowRect(window, &r) && SaveScreenImage(r, path);
}

bool SaveScreenImage(const RECT& r, const std::wstring& path) {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  Canvas shown(w, h);
  if (!shown.Ok() || !CopyScreen(shown, r)) return false;
  // BMP rows are padded to 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
  const int rowBytes = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = w;
  // A positive height means the rows are stored bottom-up, so the loop below writes the screen's
  // last row first.
  info.biHeight = h;  // bottom-up rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(rowBytes * h);
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const DWORD p = shown.Pixel(x, y);
      // A 24-bit BMP stores blue, green, red in that order, which matches the pixel's low bytes
      // upward.
      row[static_cast<std::size_t>(x) * 3] = static_cast<char>(p & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
    }
    out.write(row.data(), rowBytes);
  }
  // If the file failed to open, every write fails too, so the stream state reports false.
  return static_cast<bool>(out);
}

// Colours are counted by exact value, not with Near, so any slight shading raises the count.
int DistinctColours(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return -1;
  Canvas shown(w, h);
  if (!shown.Ok() || !CopyScreen(shown, area)) return -1;
  std::set<DWORD> colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) colours.insert(shown.Pixel(x, y));
  return static_cast<int>(colours.size());
}

}  // namespace e2e
