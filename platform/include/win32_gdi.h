// Drawing: device contexts over in-memory bitmaps, pens, brushes, lines and filled
// rectangles. Pixels hold COLORREF values 0x00BBGGRR; the bitmap starts white, with the
// stock black pen and white brush selected and the current position at (0, 0).
#pragma once
#include <string>
#include <vector>

#include "win32.h"

using HDC = void*;
using HGDIOBJ = void*;
using HPEN = void*;
using HBRUSH = void*;
using COLORREF = DWORD;

struct POINT {
  LONG x;
  LONG y;
};
static_assert(sizeof(POINT) == 8);
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(RECT) == 16);

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// A new pen: PS_NULL draws nothing, every other style draws solid lines. A width of 0 or 1
// draws one-pixel lines; a wider pen draws round-ended strokes of that width. The colour is
// kept as given; drawing uses its low three bytes.
CBL_ENTRY HPEN CreatePen(int style, int width, COLORREF color);
CBL_ENTRY HBRUSH CreateSolidBrush(COLORREF color);
// A stock object (WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN);
// deleting one does nothing. Null for any other number.
CBL_ENTRY HGDIOBJ GetStockObject(int which);
// Selects a pen or brush into the device context; returns the one of the same kind it
// replaces, or null (and nothing changes) for an unknown device context or object.
CBL_ENTRY HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a pen or brush: TRUE when done (or for a stock object); FALSE for an unknown
// handle or an object still selected into a device context.
CBL_ENTRY BOOL DeleteObject(HGDIOBJ object);
// Sets the current position, storing the previous one into *previous when given.
CBL_ENTRY BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws with the selected pen from the current position to (x, y), the end point excluded
// for a one-pixel pen, and makes (x, y) the current position.
CBL_ENTRY BOOL LineTo(HDC dc, int x, int y);
// Fills left <= x < right, top <= y < bottom with the brush's colour (the brush is not
// selected); nonzero on success.
CBL_ENTRY int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The pixel's colour, CLR_INVALID outside the bitmap or for an unknown device context.
CBL_ENTRY COLORREF GetPixel(HDC dc, int x, int y);
// The pen (OBJ_PEN) or brush (OBJ_BRUSH) selected, null otherwise.
CBL_ENTRY HGDIOBJ GetCurrentObject(HDC dc, UINT type);
CBL_ENTRY BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Deletes a device context made by win32_test_gdi_create_dc (its bitmap with it).
CBL_ENTRY BOOL DeleteDC(HDC dc);

// ---------------------------------------------------------------------------------------
// Test only.
// A device context over a new white bitmap of width x height pixels.
__attribute__((visibility("default"))) HDC win32_test_gdi_create_dc(int width, int height);
// Pens and brushes created and not yet deleted (stock objects not counted).
__attribute__((visibility("default"))) int win32_test_gdi_live_objects();
// Writes the device context's bitmap as a PNG file; false when it cannot.
__attribute__((visibility("default"))) bool win32_test_gdi_write_png(HDC dc, const std::string& path);
// Every CreatePen and CreateSolidBrush from now on, with what it received.
struct GdiCreation {
  bool pen;
  int style;
  int width;
  COLORREF color;
  HGDIOBJ object;
};
__attribute__((visibility("default"))) void win32_test_gdi_record(bool on);
__attribute__((visibility("default"))) std::vector<GdiCreation> win32_test_gdi_creations();
