#include "win32_gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "png_writer.h"

namespace {

struct GdiObject {
  bool pen;
  int style;
  int width;
  COLORREF color;
  bool stock;
};

struct DeviceContext {
  int width;
  int height;
  std::vector<COLORREF> pixels;
  GdiObject* pen;
  GdiObject* brush;
  POINT position;
};

GdiObject stock_objects[] = {
    {false, 0, 0, 0xFFFFFF, true},  // WHITE_BRUSH
    {false, 0, 0, 0x000000, true},  // BLACK_BRUSH
    {false, 1, 0, 0, true},         // NULL_BRUSH (style 1: hollow)
    {true, PS_SOLID, 1, 0xFFFFFF, true},
    {true, PS_SOLID, 1, 0x000000, true},
    {true, PS_NULL, 1, 0, true},
};
GdiObject* stock(int which) {
  switch (which) {
    case WHITE_BRUSH: return &stock_objects[0];
    case BLACK_BRUSH: return &stock_objects[1];
    case NULL_BRUSH: return &stock_objects[2];
    case WHITE_PEN: return &stock_objects[3];
    case BLACK_PEN: return &stock_objects[4];
    case NULL_PEN: return &stock_objects[5];
    default: return nullptr;
  }
}

std::unordered_set<GdiObject*> live_objects;
std::unordered_set<DeviceContext*> live_dcs;
bool recording = false;
std::vector<GdiCreation> creations;

DeviceContext* dc_of(HDC handle) {
  auto* dc = static_cast<DeviceContext*>(handle);
  return live_dcs.count(dc) ? dc : nullptr;
}

GdiObject* object_of(HGDIOBJ handle) {
  auto* object = static_cast<GdiObject*>(handle);
  if (live_objects.count(object)) return object;
  for (GdiObject& s : stock_objects)
    if (&s == object) return object;
  return nullptr;
}

GdiObject* create(bool pen, int style, int width, COLORREF color) {
  auto* object = new GdiObject{pen, style, width, color, false};
  live_objects.insert(object);
  if (recording) creations.push_back({pen, style, width, color, object});
  return object;
}

void plot(DeviceContext& dc, int x, int y, COLORREF color) {
  if (x >= 0 && y >= 0 && x < dc.width && y < dc.height)
    dc.pixels[static_cast<size_t>(y) * dc.width + x] = color & 0xFFFFFF;
}

// The largest r with r * r <= n.
uint64_t square_root(uint64_t n) {
  auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The pen's dot: a pixel for a pen up to one unit wide, else the pixels (x + dx, y + dy) with
// 4 (dx^2 + dy^2) <= width^2, a round dot as wide as the pen. All arithmetic is 64-bit, so
// any width and any centre, also far outside the bitmap, are computed without overflow.
struct Dot {
  int64_t reach;         // the farthest any pixel of the dot lies from its centre, per axis
  int64_t width_square;  // 0 for the one-pixel dot
  explicit Dot(int width)
      : reach(width <= 1 ? 0 : width / 2),
        width_square(width <= 1 ? 0 : static_cast<int64_t>(width) * width) {}

  // Draws the part inside the bitmap of the dots centred on the points from (xa, ya) to
  // (xb, yb), a run along one axis (xa == xb or ya == yb), row by row: in each row the dots
  // together cover one interval, as wide as that of the run's nearest dot plus the run.
  void draw_run(DeviceContext& dc, int64_t xa, int64_t ya, int64_t xb, int64_t yb, COLORREF color) const {
    int64_t left = std::min(xa, xb), right = std::max(xa, xb);
    int64_t top = std::min(ya, yb), bottom = std::max(ya, yb);
    int64_t first = std::max<int64_t>(0, top - reach), last = std::min<int64_t>(dc.height - 1, bottom + reach);
    for (int64_t y = first; y <= last; ++y) {
      int64_t dy = y < top ? top - y : y > bottom ? y - bottom : 0;  // <= reach < 2^30
      int64_t rest = width_square - 4 * dy * dy;
      if (rest < 0) continue;
      auto half = static_cast<int64_t>(square_root(static_cast<uint64_t>(rest / 4)));
      int64_t from = std::max<int64_t>(0, left - half), to = std::min<int64_t>(dc.width - 1, right + half);
      for (int64_t x = from; x <= to; ++x) plot(dc, static_cast<int>(x), static_cast<int>(y), color);
    }
  }

  // Whether the dot centred at (cx, cy) covers every pixel of the bitmap: it holds the four
  // corners (the dot is convex).
  bool covers(const DeviceContext& dc, int64_t cx, int64_t cy) const {
    int64_t across = std::max(std::abs(cx), std::abs(cx - (dc.width - 1)));
    int64_t down = std::max(std::abs(cy), std::abs(cy - (dc.height - 1)));
    if (across > reach || down > reach) return false;
    return across * across + down * down <= width_square / 4;
  }

  // The distance from (cx, cy) to the nearest pixel of the bitmap less the dot's radius: no
  // pixel of the bitmap is drawn while this is above 0.
  double gap(const DeviceContext& dc, int64_t cx, int64_t cy) const {
    double across = static_cast<double>(std::max<int64_t>({0, -cx, cx - (dc.width - 1)}));
    double down = static_cast<double>(std::max<int64_t>({0, -cy, cy - (dc.height - 1)}));
    return std::sqrt(across * across + down * down) - std::sqrt(static_cast<double>(width_square)) / 2;
  }
};

// The points of the line from (x0, y0) to (x1, y1) that Bresenham's walk visits, by their
// number k from 0 (the start) to steps() (the end). Every step moves one unit along the
// longer axis; along the shorter one, point k lies floor((2 k minor + major) / (2 major))
// units from the start, which is where the walk puts it. So any point of the walk is found
// without walking there.
struct Walk {
  int64_t x0, y0;
  int64_t sx, sy;
  uint64_t dx, dy;  // the line's extent on each axis, below 2^32
  Walk(int x_0, int y_0, int x_1, int y_1)
      : x0(x_0), y0(y_0), sx(x_0 < x_1 ? 1 : -1), sy(y_0 < y_1 ? 1 : -1),
        dx(static_cast<uint64_t>(std::abs(static_cast<int64_t>(x_1) - x_0))),
        dy(static_cast<uint64_t>(std::abs(static_cast<int64_t>(y_1) - y_0))) {}
  uint64_t steps() const { return std::max(dx, dy); }
  // floor((2 k minor + major) / (2 major)) for k <= major, without overflow.
  static uint64_t across(uint64_t k, uint64_t minor, uint64_t major) {
    if (major == 0) return 0;
    uint64_t product = k * minor;  // below 2^64
    return product / major + (2 * (product % major) + major) / (2 * major);
  }
  // The number of units point k lies from the start along the shorter axis.
  uint64_t minor(uint64_t k) const { return dx >= dy ? across(k, dy, dx) : across(k, dx, dy); }
  // The last point, up to `last`, of the run that point k begins: the points that keep
  // point k's place on the shorter axis (found by doubling steps, then halving).
  uint64_t run_end(uint64_t k, uint64_t last) const {
    uint64_t place = minor(k), end = k, step = 1;
    while (step <= last - end && minor(end + step) == place) {
      end += step;
      step *= 2;
    }
    for (step /= 2; step > 0; step /= 2)
      if (step <= last - end && minor(end + step) == place) end += step;
    return end;
  }
  void point(uint64_t k, int64_t& x, int64_t& y) const {
    uint64_t along_x = dx >= dy ? k : across(k, dx, dy);
    uint64_t along_y = dx >= dy ? across(k, dy, dx) : k;
    x = x0 + sx * static_cast<int64_t>(along_x);
    y = y0 + sy * static_cast<int64_t>(along_y);
  }
};

// Draws the line's dots from the current position to (x, y); a one-pixel pen leaves the end
// point out. Only dots that can reach the bitmap are drawn: while a dot lies farther than its
// radius from the bitmap, the walk skips as many points as cannot close that gap (each step
// moves the dot by less than 1.5 units); the points that share a place on the shorter axis
// are drawn together as one run; and once one dot covers the whole bitmap nothing more can
// change. The work is so bounded by the bitmap, whatever the line's length or the pen's width.
void draw_line(DeviceContext& dc, const GdiObject& pen, int x, int y) {
  Walk walk(dc.position.x, dc.position.y, x, y);
  Dot dot(pen.width);
  uint64_t steps = walk.steps();
  if (pen.width <= 1 && steps == 0) return;
  uint64_t last = pen.width <= 1 ? steps - 1 : steps;
  for (uint64_t k = 0; k <= last;) {
    int64_t cx, cy;
    walk.point(k, cx, cy);
    double gap = dot.gap(dc, cx, cy);
    if (gap > 3.5) {
      auto skip = static_cast<uint64_t>((gap - 2) / 1.5);
      if (skip > last - k) break;
      k += skip;
      continue;
    }
    if (dot.covers(dc, cx, cy)) {
      for (int row = 0; row < dc.height; ++row)
        for (int column = 0; column < dc.width; ++column) plot(dc, column, row, pen.color);
      return;
    }
    uint64_t end = walk.run_end(k, last);
    int64_t ex, ey;
    walk.point(end, ex, ey);
    dot.draw_run(dc, cx, cy, ex, ey, pen.color);
    k = end + 1;
  }
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) { return create(true, style, width, color); }

HBRUSH CreateSolidBrush(COLORREF color) { return create(false, 0, 0, color); }

HGDIOBJ GetStockObject(int which) { return stock(which); }

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object_handle) {
  DeviceContext* dc = dc_of(handle);
  GdiObject* object = object_of(object_handle);
  if (dc == nullptr || object == nullptr) return nullptr;
  GdiObject*& slot = object->pen ? dc->pen : dc->brush;
  GdiObject* previous = slot;
  slot = object;
  return previous;
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiObject* object = object_of(handle);
  if (object == nullptr) return FALSE_;
  if (object->stock) return TRUE_;
  for (DeviceContext* dc : live_dcs)
    if (dc->pen == object || dc->brush == object) return FALSE_;
  live_objects.erase(object);
  delete object;
  return TRUE_;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr) return FALSE_;
  if (previous != nullptr) *previous = dc->position;
  dc->position = {x, y};
  return TRUE_;
}

BOOL LineTo(HDC handle, int x, int y) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr) return FALSE_;
  const GdiObject& pen = *dc->pen;
  if (pen.style != PS_NULL) draw_line(*dc, pen, x, y);
  dc->position = {x, y};
  return TRUE_;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  DeviceContext* dc = dc_of(handle);
  GdiObject* brush = object_of(brush_handle);
  if (dc == nullptr || rect == nullptr || brush == nullptr || brush->pen) return 0;
  if (brush == stock(NULL_BRUSH)) return 1;
  // Only the part inside the bitmap is walked.
  LONG top = std::max<LONG>(rect->top, 0), bottom = std::min<LONG>(rect->bottom, dc->height);
  LONG left = std::max<LONG>(rect->left, 0), right = std::min<LONG>(rect->right, dc->width);
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) plot(*dc, x, y, brush->color);
  return 1;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr || x < 0 || y < 0 || x >= dc->width || y >= dc->height) return CLR_INVALID;
  return dc->pixels[static_cast<size_t>(y) * dc->width + x];
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr) return nullptr;
  if (type == OBJ_PEN) return dc->pen;
  if (type == OBJ_BRUSH) return dc->brush;
  return nullptr;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* position) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr || position == nullptr) return FALSE_;
  *position = dc->position;
  return TRUE_;
}

BOOL DeleteDC(HDC handle) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr) return FALSE_;
  live_dcs.erase(dc);
  delete dc;
  return TRUE_;
}

HDC win32_test_gdi_create_dc(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* dc = new DeviceContext{width, height,
                               std::vector<COLORREF>(static_cast<size_t>(width) * height, 0xFFFFFF),
                               stock(BLACK_PEN), stock(WHITE_BRUSH), {0, 0}};
  live_dcs.insert(dc);
  return dc;
}

int win32_test_gdi_live_objects() { return static_cast<int>(live_objects.size()); }

bool win32_test_gdi_write_png(HDC handle, const std::string& path) {
  DeviceContext* dc = dc_of(handle);
  if (dc == nullptr) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(dc->pixels.size() * 3);
  for (COLORREF c : dc->pixels) {
    rgb.push_back(static_cast<uint8_t>(c));
    rgb.push_back(static_cast<uint8_t>(c >> 8));
    rgb.push_back(static_cast<uint8_t>(c >> 16));
  }
  return png::write_rgb(path, dc->width, dc->height, rgb);
}

void win32_test_gdi_record(bool on) {
  recording = on;
  creations.clear();
}
std::vector<GdiCreation> win32_test_gdi_creations() { return creations; }
