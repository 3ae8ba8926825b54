/*
 * Reports system facts into the caller's fixed-width text fields. SisVol and ConvHex both format
 * through put_hexadecimal. The volume query's work fields stay at file scope between calls.
 */
#include "system_info.h"

#include <cstring>

#include "bytes.h"
#include "digits.h"
#include "library.h"
#include "win32_system_info.h"
#include "win32_volume.h"

namespace {

constexpr size_t kHexWidth = 10;
constexpr size_t kNameWidth = 60;

// Right-aligned upper-case hexadecimal digits after spaces; all spaces for zero.
void put_hexadecimal(uint64_t value, char text[kHexWidth]) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::memset(text, ' ', kHexWidth);
  // For example, 0x1234ABCD gives "  1234ABCD".
  for (size_t p = kHexWidth; p-- > 0 && value != 0; value /= 16) text[p] = kDigits[value % 16];
}

// Work fields of the volume query; nothing reads the names, length and flags.
struct VolumeQuery {
  // The serial is cleared on a failed query, so a failure is reported the same as a zero serial.
  DWORD serial = 0;
  char volume_name[60];
  char file_system_name[60];
  DWORD max_component_length;
  DWORD file_system_flags;
} volume;

}  // namespace

int32_t SisVol(char* volume_text) {
  if (!volume_text) return kitbag::return_code;
  // A failed query reports no serial rather than the one of an earlier query.
  if (!GetVolumeInformationA(nullptr, volume.volume_name, sizeof volume.volume_name,
                             &volume.serial, &volume.max_component_length,
                             &volume.file_system_flags, volume.file_system_name,
                             sizeof volume.file_system_name))
    volume.serial = 0;
  char hexadecimal[kHexWidth];
  put_hexadecimal(volume.serial, hexadecimal);
  // A zero serial puts ten spaces into the field.
  if (volume.serial == 0) {
    std::memset(volume_text, ' ', kHexWidth);
    return kitbag::return_code;
  }
  // For example, 0x00ABCDEF becomes "0000ABCDEF" and then " 00AB-CDEF", built from hex digits 2-5
  // and 6-9.
  for (char& c : hexadecimal)
    if (c == ' ') c = '0';
  volume_text[0] = ' ';
  std::memcpy(volume_text + 1, hexadecimal + 2, 4);
  volume_text[5] = '-';
  std::memcpy(volume_text + 6, hexadecimal + 6, 4);
  return kitbag::return_code;
}

int32_t Usuario(char* user_name) {
  if (!user_name) return kitbag::return_code;
  // The buffer offered is 60 bytes. Any NUL in those 60 bytes is then turned into a space.
  DWORD size = kNameWidth;
  kitbag::return_code = GetUserNameA(user_name, &size);
  for (size_t i = 0; i < kNameWidth; ++i)
    if (user_name[i] == '\0') user_name[i] = ' ';
  return kitbag::return_code;
}

int32_t ComputerNameL(char* name, void* size) {
  if (!name || !size) return kitbag::return_code;
  // The size field is in/out: it gives the room on entry and holds the count the call reports on
  // return.
  DWORD room = bytes::get_native<uint32_t>(size);
  kitbag::return_code = GetComputerNameA(name, &room);
  bytes::put_native<uint32_t>(size, room);
  return kitbag::return_code;
}

int32_t ConvHex(char* number, char* hexadecimal) {
  if (!number || !hexadecimal) return kitbag::return_code;
  // For example, "0000000255" becomes "        FF", and the number field is then set to
  // "0000000000".
  put_hexadecimal(kitbag::digits::read(number, kHexWidth), hexadecimal);
  kitbag::digits::write(number, kHexWidth, 0);
  return kitbag::return_code;
}
