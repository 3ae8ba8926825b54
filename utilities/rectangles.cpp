/*
 * Draws on a device context given as a native 4-byte handle field, with coordinates read as native
 * signed 4-byte numbers. Each entry creates its GDI object, uses it and deletes it in the same
 * call. It stores each GDI call's result in the return code in turn, so the last result is the one
 * returned.
 */
#include "rectangles.h"

#include "bytes.h"
#include "library.h"
#include "win32_gdi.h"

namespace {

HDC device_context_of(const void* field) {
  return reinterpret_cast<HDC>(static_cast<uintptr_t>(bytes::get_native<uint32_t>(field)));
}
int32_t number(const void* field) { return bytes::get_native<int32_t>(field); }

}  // namespace

int32_t Retang(void* device_context, void* left, void* top, void* right, void* bottom,
               void* pen_width, void* colour) {
  if (!device_context || !left || !top || !right || !bottom || !pen_width || !colour)
    return kitbag::return_code;
  HDC dc = device_context_of(device_context);
  int32_t l = number(left), t = number(top), r = number(right), b = number(bottom);
  HPEN pen = CreatePen(PS_SOLID, number(pen_width), bytes::get_native<COLORREF>(colour));
  // The previous object is kept so it can be selected back before the pen is deleted.
  HGDIOBJ previous = SelectObject(dc, pen);
  POINT point{};
  // The outline starts at left-top. The four LineTo calls return to that point to close it.
  kitbag::return_code = MoveToEx(dc, l, t, &point);
  kitbag::return_code = LineTo(dc, l, b);
  kitbag::return_code = LineTo(dc, r, b);
  kitbag::return_code = LineTo(dc, r, t);
  kitbag::return_code = LineTo(dc, l, t);
  // Reselecting the old object releases the pen from the device context, so DeleteObject can then
  // free it.
  kitbag::return_code = static_cast<int32_t>(reinterpret_cast<uintptr_t>(SelectObject(dc, previous)));
  kitbag::return_code = DeleteObject(pen);
  return kitbag::return_code;
}

int32_t RetangPintado(void* device_context, void* left, void* top, void* right, void* bottom,
                      void* colour) {
  if (!device_context || !left || !top || !right || !bottom || !colour) return kitbag::return_code;
  HBRUSH brush = CreateSolidBrush(bytes::get_native<COLORREF>(colour));
  RECT rect{number(left), number(top), number(right), number(bottom)};
  kitbag::return_code = FillRect(device_context_of(device_context), &rect, brush);
  kitbag::return_code = DeleteObject(brush);
  return kitbag::return_code;
}
