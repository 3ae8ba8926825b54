// The drawing stand-in's own rules: lines leave out their end point, fills their right and
// bottom edges; objects selected into a device context cannot be deleted.
#include <gtest/gtest.h>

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

}  // namespace
