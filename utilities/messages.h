// Help files, message boxes and starting programs and documents. None of these entries sets
// the library return code; each returns it as it stands.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cbl_export.h"

// The message box record (198 bytes) of MsgBox and BigMsgBox.
struct MessageBoxRecord {
  char window[9];               // owner window, 9 decimal digits
  char title[80];               // caption, ends before its first double space
  char message[80];             // message text, space-padded (MsgBox only)
  char style[4][5];             // four decimal numbers, added together
  char answer[5];               // out: the button chosen, 5 digits
  unsigned char message_address[4];  // native address of a NUL-terminated text (BigMsgBox)
};
static_assert(sizeof(MessageBoxRecord) == 198);
static_assert(offsetof(MessageBoxRecord, title) == 9);
static_assert(offsetof(MessageBoxRecord, message) == 89);
static_assert(offsetof(MessageBoxRecord, style) == 169);
static_assert(offsetof(MessageBoxRecord, answer) == 189);
static_assert(offsetof(MessageBoxRecord, message_address) == 194);

// The document record (214 bytes) of Carregar.
struct DocumentRecord {
  unsigned char window[4];  // native 32-bit window handle
  char verb[10];            // space-padded; blank means "open"
  char file[200];           // space-padded document or program
};
static_assert(sizeof(DocumentRecord) == 214);
static_assert(offsetof(DocumentRecord, verb) == 4);
static_assert(offsetof(DocumentRecord, file) == 14);

// Opens the help file (60 bytes, NUL-terminated by the caller; a field without a NUL is
// taken up to its last non-space) at the keyword (32 characters, trailing spaces dropped).
// The window is a 4-byte big-endian number.
CBL_ENTRY int32_t ChamaHelp(void* window, char* help_file, char* keyword);
// Closes the help file; the keyword is not used.
CBL_ENTRY int32_t FechaHelp(void* window, char* help_file, char* keyword);
// Turns the command line's trailing spaces (200 characters) into NULs, in the caller's
// field, and starts the program it names.
CBL_ENTRY int32_t Executar(char* command_line);
// Shows a message box with the record's caption and message and the sum of its four style
// numbers; the answer field receives the button chosen ("00000" when none).
CBL_ENTRY int32_t MsgBox(MessageBoxRecord* record);
// As MsgBox, with the message taken from the address in the record's last four bytes.
CBL_ENTRY int32_t BigMsgBox(MessageBoxRecord* record);
// Opens the record's document with its verb ("open" when blank); the trailing spaces of
// both fields become NULs in the caller's record. A blank file field does nothing.
CBL_ENTRY int32_t Carregar(DocumentRecord* record);
