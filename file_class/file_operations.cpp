// The 39 file-operation methods (FOLIOBOX_008 to FOLIOBOX_046): one body driven by the
// method table. Each puts its operation byte, the caller's record address and, for the keyed
// methods, the key into the object's operation code and FCD, sends the request through
// CallExtfh and hands back the FCD's file status.
#include <cstring>

#include "class_storage.h"
#include "method_table.h"

namespace foliobox {
namespace {

int32_t file_operation(size_t index, void* record, void* second, void* third) {
  const FileOperation& op = kFileOperations[index];
  bool has_key = op.key != KeyUse::None;
  const void* key = has_key ? second : nullptr;
  void* status = has_key ? third : second;

  MethodFrame frame;
  if (op.key == KeyUse::KeyLength && key != nullptr)
    invoke_self(frame, Site::PopKeyLenInStart, key);
  ObjectData& object = frame.object();
  if (op.key == KeyUse::KeyId && key != nullptr)
    object.fcd().set_key_id(bytes::get_be16(key));
  object.operation()[1] = op.code;
  object.fcd().set_record_address(record);
  invoke_self(frame, Site::CallExtfhInFileOperation);
  hand_back_status(frame.object(), status);
  return return_code();
}

}  // namespace
}  // namespace foliobox

// Entry FOLIOBOX_nnn is row nnn - 8 of the table. Every method has the object run-time's
// leading position, then record area, [key number,] status.
#define FILE_OPERATION_ENTRY(nnn, row)                                                 \
  CBL_ENTRY int32_t FOLIOBOX_##nnn(void*, void* record, void* second, void* third) { \
    return foliobox::file_operation(row, record, second, third);                      \
  }

FILE_OPERATION_ENTRY(008, 0)
FILE_OPERATION_ENTRY(009, 1)
FILE_OPERATION_ENTRY(010, 2)
FILE_OPERATION_ENTRY(011, 3)
FILE_OPERATION_ENTRY(012, 4)
FILE_OPERATION_ENTRY(013, 5)
FILE_OPERATION_ENTRY(014, 6)
FILE_OPERATION_ENTRY(015, 7)
FILE_OPERATION_ENTRY(016, 8)
FILE_OPERATION_ENTRY(017, 9)
FILE_OPERATION_ENTRY(018, 10)
FILE_OPERATION_ENTRY(019, 11)
FILE_OPERATION_ENTRY(020, 12)
FILE_OPERATION_ENTRY(021, 13)
FILE_OPERATION_ENTRY(022, 14)
FILE_OPERATION_ENTRY(023, 15)
FILE_OPERATION_ENTRY(024, 16)
FILE_OPERATION_ENTRY(025, 17)
FILE_OPERATION_ENTRY(026, 18)
FILE_OPERATION_ENTRY(027, 19)
FILE_OPERATION_ENTRY(028, 20)
FILE_OPERATION_ENTRY(029, 21)
FILE_OPERATION_ENTRY(030, 22)
FILE_OPERATION_ENTRY(031, 23)
FILE_OPERATION_ENTRY(032, 24)
FILE_OPERATION_ENTRY(033, 25)
FILE_OPERATION_ENTRY(034, 26)
FILE_OPERATION_ENTRY(035, 27)
FILE_OPERATION_ENTRY(036, 28)
FILE_OPERATION_ENTRY(037, 29)
FILE_OPERATION_ENTRY(038, 30)
FILE_OPERATION_ENTRY(039, 31)
FILE_OPERATION_ENTRY(040, 32)
FILE_OPERATION_ENTRY(041, 33)
FILE_OPERATION_ENTRY(042, 34)
FILE_OPERATION_ENTRY(043, 35)
FILE_OPERATION_ENTRY(044, 36)
FILE_OPERATION_ENTRY(045, 37)
FILE_OPERATION_ENTRY(046, 38)
