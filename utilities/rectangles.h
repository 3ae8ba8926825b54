// Rectangles on the caller's device context. Each entry creates its drawing object, uses it
// and deletes it within the call, leaving the device context with the objects it had.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// Draws the outline left-top to right-bottom (down the left side, along the bottom, up the
// right side, back along the top) with a solid pen of the given width and the colour's
// COLORREF (bytes 0-3 of the 8-byte colour). Returns DeleteObject's result for the pen.
CBL_ENTRY int32_t Retang(void* device_context, void* left, void* top, void* right,
                         void* bottom, void* pen_width, void* colour);
// Fills left <= x < right, top <= y < bottom with a solid brush of the colour. Returns
// DeleteObject's result for the brush.
CBL_ENTRY int32_t RetangPintado(void* device_context, void* left, void* top, void* right,
                                void* bottom, void* colour);
