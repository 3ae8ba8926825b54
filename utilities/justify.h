// Justificar: lays a text out in lines of a fixed width, wrapping words, honouring line
// feeds and justifying each full line of a paragraph to both margins.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cbl_export.h"

// The justification record (18 bytes).
struct JustificationRecord {
  unsigned char input[4];   // native address of the text; in
  char input_length[3];     // 3 digits, 0-999; in
  char width[2];            // line width, 2 digits, 1-99; in
  unsigned char output[4];  // native address of the result buffer; out
  char output_length[5];    // 5 digits; out
};
static_assert(sizeof(JustificationRecord) == 18);
static_assert(offsetof(JustificationRecord, input_length) == 4);
static_assert(offsetof(JustificationRecord, width) == 7);
static_assert(offsetof(JustificationRecord, output) == 9);
static_assert(offsetof(JustificationRecord, output_length) == 13);

// Lays the input out in a work buffer of twice its length, line after line of `width`
// characters, and hands back a new buffer (from CBL_ALLOC_MEM; the caller frees it with
// CBL_FREE_MEM) holding the lines back to back without its trailing blank lines, and its
// length. Returns the status of the last buffer release (0 when it succeeded).
// A width of 0 lays out nothing: output address 0, length "00000", return code 0. When a
// buffer cannot be had, every buffer taken is released, the output is address 0 and length
// "00000", and the return code is the failed allocation's status.
CBL_ENTRY int32_t Justificar(JustificationRecord* record);
