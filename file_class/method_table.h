// The method table of the class FOLIOBOX: entry FOLIOBOX_nnn carries the nnn-th method. The
// two factory methods come first, then the 52 instance methods; names are held in upper
// case (the object run-time finds a method by name without regard to case).
#pragma once
#include <cstddef>
#include <cstdint>

namespace foliobox {

constexpr size_t kMethodCount = 54;
constexpr size_t kFactoryMethodCount = 2;

// How a file-operation method treats its key-number parameter.
enum class KeyUse : uint8_t {
  None,       // no key parameter: record area, status
  KeyId,      // FCD key id := the key number (random reads)
  KeyLength,  // PopKeyLen with the key number: key id and key length (starts)
  Ignored,    // a key parameter that is not read (Rollbackall)
};

struct FileOperation {
  const char* name;
  uint8_t code;  // the operation code's second byte
  KeyUse key;
};

constexpr size_t kFirstFileOperation = 8;  // FOLIOBOX_008
constexpr size_t kFileOperationCount = 39;
inline constexpr FileOperation kFileOperations[kFileOperationCount] = {
    {"READPOSITION", 0xF1, KeyUse::None},
    {"READRANDOM", 0xF6, KeyUse::KeyId},
    {"READRANDOMNOLOCK", 0x8E, KeyUse::KeyId},
    {"READRANDOMLOCK", 0xDA, KeyUse::KeyId},
    {"READRANDOMKEPTLOCK", 0xDB, KeyUse::KeyId},
    {"READPREVIOUS", 0xF9, KeyUse::None},
    {"READPREVIOUSLOCK", 0xDE, KeyUse::None},
    {"READPREVIOUSNOLOCK", 0x8C, KeyUse::None},
    {"READPREVIOUSKEPTLOCK", 0xDF, KeyUse::None},
    {"READSEQ", 0xF5, KeyUse::None},
    {"READSEQLOCK", 0xD8, KeyUse::None},
    {"READSEQNOLOCK", 0x8D, KeyUse::None},
    {"READSEQKEPTLOCK", 0xD9, KeyUse::None},
    {"READDIRECT", 0xC9, KeyUse::None},
    {"READDIRECTLOCK", 0xD6, KeyUse::None},
    {"READDIRECTNOLOCK", 0x8F, KeyUse::None},
    {"READDIRECTKEPTLOCK", 0xD7, KeyUse::None},
    {"WRITEBEFORE", 0xE1, KeyUse::None},
    {"WRITEAFTER", 0xE2, KeyUse::None},
    {"WRITEAFTERTAB", 0xE4, KeyUse::None},
    {"WRITEBEFORETAB", 0xE3, KeyUse::None},
    {"WRITEBEFOREPAGE", 0xE5, KeyUse::None},
    {"WRITEAFTERPAGE", 0xE6, KeyUse::None},
    {"WRITERECORD", 0xF3, KeyUse::None},
    {"REWRITERECORD", 0xF4, KeyUse::None},
    {"CLOSEFILE", 0x80, KeyUse::None},
    {"CLOSELOCK", 0x81, KeyUse::None},
    {"CLOSENOREWIND", 0x82, KeyUse::None},
    {"CLOSEREELUNIT", 0x84, KeyUse::None},
    {"CLOSEREELUNITFORREMOVAL", 0x85, KeyUse::None},
    {"CLOSEREELUNITNOREWIND", 0x86, KeyUse::None},
    {"STARTEQUALPRIMEKEY", 0xE8, KeyUse::KeyLength},
    {"STARTEQUALKEY", 0xE9, KeyUse::KeyLength},
    {"STARTNLKEY", 0xEB, KeyUse::KeyLength},
    {"STARTGRKEY", 0xEA, KeyUse::KeyLength},
    {"STARTLKEY", 0xEB, KeyUse::KeyLength},  // the same byte as StartNLKey
    {"STARTNGKEY", 0xFF, KeyUse::KeyLength},
    {"ROLLBACKALL", 0xDD, KeyUse::Ignored},
    {"COMMITALL", 0xDC, KeyUse::None},
};

// The name of method `number` (1 to 54).
constexpr const char* method_name(size_t number) {
  constexpr const char* kFirst[kFirstFileOperation - 1] = {
      "NEW", "FINALIZE", "EXTFHINIT", "ABRE", "GETFILEINFO", "OPENFILE", "CALLEXTFH"};
  constexpr const char* kLast[] = {"ACESSO", "POPULAKEYCOMP", "POPKEYLEN", "SETFCD",
                                   "GETFCD", "RETERRO", "RETCMD", "LIMPO"};
  static_assert(kFirstFileOperation - 1 + kFileOperationCount + std::size(kLast) == kMethodCount);
  if (number < kFirstFileOperation) return kFirst[number - 1];
  if (number < kFirstFileOperation + kFileOperationCount)
    return kFileOperations[number - kFirstFileOperation].name;
  return kLast[number - kFirstFileOperation - kFileOperationCount];
}

}  // namespace foliobox
