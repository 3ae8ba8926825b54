// The drawing stand-in's own rules: lines leave out their end point, fills their right and
// bottom edges; objects selected into a device context cannot be deleted.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "win32_gdi.h"

namespace {

TEST(Win32Gdi, LineLeavesOutItsEndPointAndMovesThePosition) {
  HDC dc = win32_test_gdi_create_dc(10, 10);
  POINT previous{-1, -1};
  ASSERT_TRUE(MoveToEx(dc, 1, 1, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_EQ(previous.y, 0);
  ASSERT_TRUE(LineTo(dc, 5, 1));
  for (int x = 0; x < 10; ++x) EXPECT_EQ(GetPixel(dc, x, 1), x >= 1 && x < 5 ? 0u : 0xFFFFFFu) << x;
  POINT at{};
  GetCurrentPositionEx(dc, &at);
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(GetPixel(dc, 10, 0), CLR_INVALID);
  DeleteDC(dc);
}

TEST(Win32Gdi, SelectedObjectsStayUntilDeselected) {
  HDC dc = win32_test_gdi_create_dc(4, 4);
  int live = win32_test_gdi_live_objects();
  HPEN pen = CreatePen(PS_SOLID, 1, 0x123456);
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // already gone
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(win32_test_gdi_live_objects(), live);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_PEN)), nullptr);
  DeleteDC(dc);
}

TEST(Win32Gdi, FillRectLeavesRightAndBottomAndEmptyRects) {
  HDC dc = win32_test_gdi_create_dc(6, 6);
  HBRUSH brush = CreateSolidBrush(0x0000FF);
  RECT r{1, 1, 3, 4};
  EXPECT_NE(FillRect(dc, &r, brush), 0);
  RECT reversed{5, 5, 4, 4};
  EXPECT_NE(FillRect(dc, &reversed, brush), 0);
  int red = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) red += GetPixel(dc, x, y) == 0x0000FFu;
  EXPECT_EQ(red, 6);
  EXPECT_EQ(GetPixel(dc, 2, 3), 0x0000FFu);
  EXPECT_EQ(GetPixel(dc, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 2, 4), 0xFFFFFFu);
  DeleteObject(brush);
  DeleteDC(dc);
}

// The picture a line gives, walked point by point over every unit of the line with 64-bit
// arithmetic: Bresenham's walk from the start, each point a round dot as wide as the pen (a
// pixel for a pen up to one unit wide, which leaves the end point out).
std::vector<bool> walked_line(int width, int height, int x0, int y0, int x1, int y1, int pen) {
  std::vector<bool> pixels(static_cast<size_t>(width) * height, false);
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y * width + x)] = true;
  };
  int64_t x = x0, y = y0;
  int64_t dx = std::llabs(int64_t{x1} - x0), sx = x0 < x1 ? 1 : -1;
  int64_t dy = -std::llabs(int64_t{y1} - y0), sy = y0 < y1 ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    bool at_end = x == x1 && y == y1;
    if (at_end && pen <= 1) break;
    if (pen <= 1) {
      plot(x, y);
    } else {
      int64_t reach = pen / 2;
      for (int64_t ry = -reach; ry <= reach; ++ry)
        for (int64_t rx = -reach; rx <= reach; ++rx)
          if (4 * (rx * rx + ry * ry) <= int64_t{pen} * pen) plot(x + rx, y + ry);
    }
    if (at_end) break;
    int64_t e2 = 2 * error;
    if (e2 >= dy) error += dy, x += sx;
    if (e2 <= dx) error += dx, y += sy;
  }
  return pixels;
}

std::vector<bool> drawn(HDC dc, int width, int height, COLORREF colour) {
  std::vector<bool> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y) == colour);
  return pixels;
}

// Lines that start, end or pass outside the bitmap, with pens of several widths, give inside
// the bitmap exactly the pixels of the full walk.
TEST(Win32Gdi, LinesDrawTheSamePixelsAsTheFullWalk) {
  constexpr int kWidth = 16, kHeight = 12;
  std::mt19937 random(1507);
  std::uniform_int_distribution<int> coordinate(-30, 45);
  for (int pen : {-3, 0, 1, 2, 3, 4, 5, 6, 9, 14}) {
    for (int line = 0; line < 60; ++line) {
      int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
      if (line == 0) x1 = x0, y1 = y0;  // a single point
      HDC dc = win32_test_gdi_create_dc(kWidth, kHeight);
      HPEN drawing = CreatePen(PS_SOLID, pen, 0x0000FF);
      HGDIOBJ old = SelectObject(dc, drawing);
      MoveToEx(dc, x0, y0, nullptr);
      LineTo(dc, x1, y1);
      EXPECT_EQ(drawn(dc, kWidth, kHeight, 0x0000FF), walked_line(kWidth, kHeight, x0, y0, x1, y1, pen))
          << "pen " << pen << " from " << x0 << "," << y0 << " to " << x1 << "," << y1;
      SelectObject(dc, old);
      DeleteObject(drawing);
      DeleteDC(dc);
    }
  }
}

// Lines and fills far beyond the bitmap, up to the ends of the coordinate range, and pens of
// any width: only what falls inside the bitmap is worked on, and nothing overflows.
TEST(Win32Gdi, DrawingFarOutsideTheBitmapIsBoundedByIt) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1, pen;
    int first_row, last_row;  // the rows drawn whole; -1: none
  };
  const Case cases[] = {
      {"across the whole range", INT_MIN, 5, INT_MAX, 5, 1, 5, 5},
      {"down the whole range", 7, INT_MAX, 7, INT_MIN, 1, -1, -1},
      {"outside, the whole range", INT_MIN, -1, INT_MAX, -1, 1, -1, -1},
      {"wide pen from afar", -2000000000, 3, 2000000000, 3, 5, 1, 5},
      {"widest pen just above", -1000000000, -1073741820, 1000000000, -1073741820, INT_MAX, 0, 3},
      {"widest pen across", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 9},
      {"pen of 46341 units", -100000, -23170, 100000, -23170, 46341, 0, 0},
  };
  for (const Case& c : cases) {
    HDC dc = win32_test_gdi_create_dc(16, 10);
    HPEN pen = CreatePen(PS_SOLID, c.pen, 0x00FF00);
    HGDIOBJ old = SelectObject(dc, pen);
    auto start = std::chrono::steady_clock::now();
    MoveToEx(dc, c.x0, c.y0, nullptr);
    LineTo(dc, c.x1, c.y1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0) << c.name;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) {
        bool line = x == 7 && std::string(c.name) == "down the whole range";
        bool row = y >= c.first_row && y <= c.last_row;
        EXPECT_EQ(GetPixel(dc, x, y), line || row ? 0x00FF00u : 0xFFFFFFu) << c.name << " " << x << "," << y;
      }
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, c.x1);
    EXPECT_EQ(at.y, c.y1);
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteDC(dc);
  }
}

}  // namespace
