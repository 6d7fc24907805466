/*
 * Copies the window's rectangle from the screen into a memory bitmap, has GDI turn that into
 * 24-bit rows, and writes the file header, info header and pixels in that order.
 */
#include "tests/windows/screen_shot.h"

#include <cstdio>
#include <vector>

namespace tvu::win32::test {

bool SaveWindowPicture(HWND hwnd, const std::string& path, int margin) {
  RECT r;
  if (!::GetWindowRect(hwnd, &r)) return false;
  ::InflateRect(&r, margin, margin);
  // Only the left and top edges are clamped, before the size is taken: a left edge of -8 becomes 0
  // and the picture is 8 pixels narrower.
  r.left = std::max<LONG>(0, r.left);
  r.top = std::max<LONG>(0, r.top);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  // The previous bitmap is kept so that it can be selected back: GetDIBits needs a bitmap that is
  // not selected into a device context.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;  // bottom-up, as BMP files keep their rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * h);
  const int rows = ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  // Tested only after the GDI objects are released, so a failed conversion leaks none of them.
  if (rows != h) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info, sizeof info, 1, f) == 1 &&
                  std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
  // fclose comes first in the condition so that the file is closed even after a failed write; an
  // error while flushing also makes the result false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace tvu::win32::test
