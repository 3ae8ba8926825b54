/*
 * Holds the in-place code-page conversions and the left alignment of 200-character fields. Each
 * conversion stores Windows' result in kitbag::return_code, and the alignment routines leave it
 * unchanged. JustLeftLow reaches JustLeft through an rts call by name, then reads the length that
 * call stored.
 */
#include "text_conversion.h"

#include <cstring>

#include "bytes.h"
#include "library.h"
#include "rts.h"
#include "text.h"
#include "win32_code_pages.h"

namespace {

constexpr size_t kField = 200;

using BufferConversion = BOOL (*)(LPCSTR, LPSTR, DWORD);
using TextConversion = BOOL (*)(LPCSTR, LPSTR);

// The field is converted up to its NUL and never past its 200 bytes.
int32_t convert_field(char* field, BufferConversion convert) {
  if (field == nullptr) return kitbag::return_code;
  // Source and destination are the same buffer, and the length stops at the first NUL within 200
  // bytes.
  kitbag::return_code = convert(field, field, static_cast<DWORD>(text::length_to_nul(field, kField)));
  return kitbag::return_code;
}

int32_t convert_at(void* pointer, TextConversion convert) {
  if (pointer == nullptr) return kitbag::return_code;
  // The argument holds the text's address in its bytes, not the text itself.
  char* text = bytes::get_pointer<char>(pointer);
  kitbag::return_code = convert(text, text);
  return kitbag::return_code;
}

bool blank(char c) { return c == ' ' || c == '\0'; }

}  // namespace

int32_t OemtoA(char* text) { return convert_field(text, OemToCharBuffA); }
int32_t AtoOem(char* text) { return convert_field(text, CharToOemBuffA); }
int32_t pOemtoA(void* pointer) { return convert_at(pointer, OemToCharA); }
int32_t pAtoOem(void* pointer) { return convert_at(pointer, CharToOemA); }

int32_t JustLeft(void* length, char* text) {
  if (length == nullptr || text == nullptr) return kitbag::return_code;
  size_t n = bytes::get_be32(length);
  if (n > kField) n = kField;
  size_t start = 0;
  while (start < n && blank(text[start])) ++start;
  std::memmove(text, text + start, n - start);
  std::memset(text + (n - start), ' ', start);
  bytes::put_be32(length, static_cast<uint32_t>(n - start));
  return kitbag::return_code;
}

int32_t JustLeftLow(void* length, char* text) {
  if (length == nullptr || text == nullptr) return kitbag::return_code;
  if (blank(text[0])) rts::call("JustLeft", length, text);
  // Read after the call, so the NUL lands after the shortened length.
  uint32_t n = bytes::get_be32(length);
  if (n < kField) text[n] = '\0';
  return kitbag::return_code;
}
