#include "win32_gdi.h"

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

// One point of a stroke: a pixel, or a round dot as wide as the pen.
void stamp(DeviceContext& dc, const GdiObject& pen, int x, int y) {
  if (pen.width <= 1) {
    plot(dc, x, y, pen.color);
    return;
  }
  int reach = pen.width / 2;
  long limit = static_cast<long>(pen.width) * pen.width;  // (2r)^2, compared against (2d)^2
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (4L * (dx * dx + dy * dy) <= limit) plot(dc, x + dx, y + dy, pen.color);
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
  if (pen.style != PS_NULL) {
    // Bresenham from the current position; a one-pixel pen leaves the end point out.
    int x0 = dc->position.x, y0 = dc->position.y;
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      bool at_end = x0 == x && y0 == y;
      if (at_end && pen.width <= 1) break;
      stamp(*dc, pen, x0, y0);
      if (at_end) break;
      int e2 = 2 * error;
      if (e2 >= dy) error += dy, x0 += sx;
      if (e2 <= dx) error += dx, y0 += sy;
    }
  }
  dc->position = {x, y};
  return TRUE_;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  DeviceContext* dc = dc_of(handle);
  GdiObject* brush = object_of(brush_handle);
  if (dc == nullptr || rect == nullptr || brush == nullptr || brush->pen) return 0;
  if (brush == stock(NULL_BRUSH)) return 1;
  for (LONG y = rect->top; y < rect->bottom; ++y)
    for (LONG x = rect->left; x < rect->right; ++x) plot(*dc, x, y, brush->color);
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
