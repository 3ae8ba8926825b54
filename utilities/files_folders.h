// KITBAG's files and folders: copy a file, list a folder step by step, test folders, and
// the space of a disk. Parameters are the caller's fields, worked on in place; binary
// fields are 4 bytes, native unless said big-endian.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// source, target (256 characters each, in, blank-padded; left unchanged): copies the file,
// never over an existing target. `unused` is not read. Return code := CopyFileA's result
// (nonzero: copied; 0: missing source, existing target or any other refusal).
CBL_ENTRY int32_t CopiaArq(const char* source, const char* target, const void* unused);

// One step of a listing. record (318 bytes, out): the entry found. result (out) and
// handle (in/out): with handle 0, starts a listing of `pattern` (260 characters,
// NUL-terminated) and puts the new search handle, or -1 when nothing matched, into both;
// otherwise takes the next entry and sets result to 1, or to 0 when none is left (or the
// handle is not an open search). Never closes the search. Return code unchanged.
CBL_ENTRY int32_t AchaArq(void* record, void* result, void* handle, const char* pattern);

// Ends the listing of `handle` (in; left as it is): result (out) := FindClose's result.
// `record` is not used. Return code unchanged.
CBL_ENTRY int32_t FechaArq(void* record, const void* handle, void* result);

// path (200 characters, up to its first NUL), flag (1 character, out): "0" an existing
// folder, "2" an existing entry that is not a folder (both set the return code to 0), "1"
// a path that cannot be read (return code unchanged).
CBL_ENTRY int32_t TestaDir(const char* path, char* flag);

// length (big-endian, in), path (200 characters, in/out), flag (out): RetornaFolderName on
// the path, then TestaDir on what it left. Returns the return code TestaDir leaves.
CBL_ENTRY int32_t TestaFolderExist(const void* length, char* path, char* flag);

// length (big-endian, in: the path's significant length, at most 200 counted), path (200
// characters, in/out). Leaves in the field the NUL-terminated path of the folder to test,
// NULs after it: the path itself when it names an existing folder; otherwise the part
// before its last "/" (the folder that holds the named file; "/" for a name in the root,
// "." for a name without a folder, and the path without its "/" when it ends in one). The
// path is taken up to its first NUL and without trailing spaces; an empty path stays
// empty. Return code unchanged.
CBL_ENTRY int32_t RetornaFolderName(const void* length, char* path);

// root (8 characters, in): a folder of the disk; trailing spaces are ignored. The three
// outputs (4-byte native signed): megabytes free to the caller, total megabytes, total
// free megabytes, each a whole count of 1048576 bytes (fractions dropped; at most
// 2147483647); all 0 when the disk cannot be queried. Return code := GetVersionExA's result.
CBL_ENTRY int32_t EspacoDisponivel(const char* root, void* free_to_caller, void* total,
                                   void* total_free);
