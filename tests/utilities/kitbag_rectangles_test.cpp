// Retang and RetangPintado on a device context over an in-memory bitmap: the pixels drawn,
// the device context's state afterwards and the objects created and deleted.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "bytes.h"
#include "library.h"
#include "rectangles.h"
#include "win32_gdi.h"

namespace {

// The colour every pixel has where nothing was drawn, as the pixel checks expect of the fresh
// bitmap and of each repaint.
constexpr COLORREF kWhite = 0xFFFFFF;

class KitbagRectangles : public testing::Test {
 protected:
  void SetUp() override {
    // A 24 x 20 bitmap; every pixel loop below walks exactly this size.
    dc_ = win32_test_gdi_create_dc(24, 20);
    // The entry points take the device context through a 4-byte field, not an HDC; outline and
    // fill both pass dc_field_, so overwriting it redirects both.
    bytes::put_pointer(dc_field_, dc_);
    // Live GDI objects counted once the DC exists; tests compare against it to show every pen and
    // brush created was deleted.
    live_ = win32_test_gdi_live_objects();
  }
  void TearDown() override {
    DeleteDC(dc_);
    // Recording is switched off so a test that turned it on does not affect the next.
    win32_test_gdi_record(false);
  }
  // A 4-byte native field.
  struct Field {
    unsigned char bytes[4];
    // The value is stored in host byte order, the form the entry points read their integer fields
    // in.
    explicit Field(int32_t v) { bytes::put_native(bytes, v); }
  };
  // An 8-byte colour: COLORREF then four bytes nobody reads.
  static void colour(unsigned char out[8], COLORREF c) {
    bytes::put_native(out, c);
    // Distinct non-zero filler, so a test can show that only the first four bytes reach the
    // created pen or brush.
    std::memcpy(out + 4, "\xAA\xBB\xCC\xDD", 4);
  }
  int32_t outline(int l, int t, int r, int b, int width, COLORREF c) {
    Field fl(l), ft(t), fr(r), fb(b), fw(width);
    unsigned char col[8];
    colour(col, c);
    return Retang(dc_field_, fl.bytes, ft.bytes, fr.bytes, fb.bytes, fw.bytes, col);
  }
  int32_t fill(int l, int t, int r, int b, COLORREF c) {
    Field fl(l), ft(t), fr(r), fb(b);
    unsigned char col[8];
    colour(col, c);
    return RetangPintado(dc_field_, fl.bytes, ft.bytes, fr.bytes, fb.bytes, col);
  }

  HDC dc_ = nullptr;
  unsigned char dc_field_[4];
  int live_ = 0;
};

TEST_F(KitbagRectangles, OutlineCoversAllFourSidesAndCorners) {
  HGDIOBJ pen_before = GetCurrentObject(dc_, OBJ_PEN);
  // The outline includes its right and bottom coordinates: edges lie on x = 3 and 15, y = 2 and
  // 11, corners included.
  EXPECT_NE(outline(3, 2, 15, 11, 1, 0x0000FF), 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 24; ++x) {
      bool on_edge = (x == 3 || x == 15) && y >= 2 && y <= 11;
      on_edge = on_edge || ((y == 2 || y == 11) && x >= 3 && x <= 15);
      EXPECT_EQ(GetPixel(dc_, x, y), on_edge ? 0x0000FFu : kWhite) << x << "," << y;
    }
  }
  // The original pen is back in the DC, and the current position is expected at the top-left
  // corner (3,2).
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen_before);
  POINT position{};
  ASSERT_TRUE(GetCurrentPositionEx(dc_, &position));
  EXPECT_EQ(position.x, 3);
  EXPECT_EQ(position.y, 2);
  EXPECT_EQ(win32_test_gdi_live_objects(), live_);
  EXPECT_NE(kitbag::return_code, 0);
}

TEST_F(KitbagRectangles, WidePenDrawsAroundTheEdges) {
  // A 3-pixel pen is centred on each edge: the left edge at x = 5 covers 4..6 and the bottom at y
  // = 12 covers 11..13, while (10,8) inside stays white.
  outline(5, 5, 15, 12, 3, 0x00FF00);
  EXPECT_EQ(GetPixel(dc_, 4, 8), 0x00FF00u);
  EXPECT_EQ(GetPixel(dc_, 6, 8), 0x00FF00u);
  EXPECT_EQ(GetPixel(dc_, 10, 13), 0x00FF00u);
  EXPECT_EQ(GetPixel(dc_, 10, 8), kWhite);
  EXPECT_EQ(win32_test_gdi_live_objects(), live_);
}

TEST_F(KitbagRectangles, ColourReachesWindowsAsItsFirstFourBytes) {
  win32_test_gdi_record(true);
  // Both colours have a non-zero high byte; the recorded values equal them exactly, so the full
  // COLORREF is passed unmasked and the filler bytes never.
  outline(1, 1, 4, 4, 2, 0x01123456);
  fill(1, 1, 4, 4, 0x02ABCDEF);
  auto made = win32_test_gdi_creations();
  // One creation per call: a pen for the outline and a brush for the fill.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_TRUE(made[0].pen);
  EXPECT_EQ(made[0].style, PS_SOLID);
  EXPECT_EQ(made[0].width, 2);
  EXPECT_EQ(made[0].color, 0x01123456u);
  EXPECT_FALSE(made[1].pen);
  EXPECT_EQ(made[1].color, 0x02ABCDEFu);
}

TEST_F(KitbagRectangles, FillExcludesRightAndBottomEdges) {
  HGDIOBJ brush_before = GetCurrentObject(dc_, OBJ_BRUSH);
  // Left and top are included, right and bottom excluded: x 2..6 and y 3..8, 5 x 6 = 30 pixels.
  EXPECT_NE(fill(2, 3, 7, 9, 0xFF0000), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
      EXPECT_EQ(GetPixel(dc_, x, y), inside ? 0xFF0000u : kWhite) << x << "," << y;
    }
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush_before);
  EXPECT_EQ(win32_test_gdi_live_objects(), live_);
}

TEST_F(KitbagRectangles, ObjectsDeletedAlsoWhenDrawingFails) {
  // Drawing into a null DC fails, yet both calls are expected to return nonzero and to leave no
  // object behind.
  bytes::put_pointer(dc_field_, nullptr);  // no such device context
  EXPECT_NE(outline(1, 1, 5, 5, 1, 0), 0);
  EXPECT_NE(fill(1, 1, 5, 5, 0), 0);
  EXPECT_EQ(win32_test_gdi_live_objects(), live_);
}

TEST_F(KitbagRectangles, DrawingCanBeSavedAsPng) {
  // With right and bottom excluded, (0,0)-(24,20) covers exactly the whole bitmap.
  fill(0, 0, 24, 20, 0xE0E0E0);
  fill(4, 4, 20, 16, 0x40C040);
  outline(2, 2, 21, 17, 1, 0x0000C0);
  auto path = std::filesystem::temp_directory_path() / "kitbag_rectangles.png";
  ASSERT_TRUE(win32_test_gdi_write_png(dc_, path.string()));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[24];
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  // PNG signature, then the IHDR chunk whose big-endian width and height at offsets 16 and 20 must
  // match the bitmap.
  EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1A\n", 8), 0);
  EXPECT_EQ(std::memcmp(head + 12, "IHDR", 4), 0);
  EXPECT_EQ(bytes::get_be32(head + 16), 24u);
  EXPECT_EQ(bytes::get_be32(head + 20), 20u);
}

// Rectangles whose corners lie far outside the 24 x 20 bitmap, up to the ends of the
// coordinate range: each call ends within a second, and the bitmap shows exactly the part of
// the rectangle that falls inside it.
TEST_F(KitbagRectangles, FarCornersAreDrawnQuicklyAndOnlyWhereVisible) {
  struct Case {
    const char* name;
    bool filled;
    int l, t, r, b;
    bool (*inside)(int x, int y);  // the pixels drawn
  };
  // A huge outline lies entirely off the bitmap, so nothing is drawn; a huge fill covers every
  // pixel.
  const Case cases[] = {
      {"huge square around the bitmap", false, -2000000, -2000000, 2000000, 2000000,
       [](int, int) { return false; }},
      {"huge filled square", true, -2000000, -2000000, 2000000, 2000000, [](int, int) { return true; }},
      {"outline to the far corner", false, 3, 2, INT_MAX, INT_MAX,
       [](int x, int y) { return (x == 3 && y >= 2) || (y == 2 && x >= 3); }},
      {"outline from the near corner", false, INT_MIN, INT_MIN, 12, 9,
       [](int x, int y) { return (x == 12 && y <= 9) || (y == 9 && x <= 12); }},
      {"outline over the whole range", false, INT_MIN, INT_MIN, INT_MAX, INT_MAX,
       [](int, int) { return false; }},
      {"fill to the far corner", true, 5, 4, INT_MAX, INT_MAX, [](int x, int y) { return x >= 5 && y >= 4; }},
      {"fill from the near corner", true, INT_MIN, INT_MIN, 7, 6, [](int x, int y) { return x < 7 && y < 6; }},
      {"fill over the whole range", true, INT_MIN, INT_MIN, INT_MAX, INT_MAX, [](int, int) { return true; }},
  };
  for (const Case& c : cases) {
    // Each case starts from an all-white bitmap, so pixels left by earlier cases cannot count.
    RECT whole{0, 0, 24, 20};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc_, &whole, white);
    DeleteObject(white);
    // Only the drawing call is timed; the repaint and the pixel checks are outside the
    // measurement.
    auto start = std::chrono::steady_clock::now();
    int32_t result = c.filled ? fill(c.l, c.t, c.r, c.b, 0x2040C0) : outline(c.l, c.t, c.r, c.b, 1, 0x2040C0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0) << c.name;
    EXPECT_NE(result, 0) << c.name;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x)
        EXPECT_EQ(GetPixel(dc_, x, y), c.inside(x, y) ? 0x2040C0u : kWhite) << c.name << " " << x << "," << y;
    EXPECT_EQ(win32_test_gdi_live_objects(), live_);
  }
}

}  // namespace
