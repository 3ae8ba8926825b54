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

// Entry FOLIOBOX_nnn is row nnn - 8 of the table: the row comes from the entry's number
// ("1" put before the three digits, so that 008 is not read as an octal number), and the
// list below must hold one entry for every row. Every method has the object run-time's
// leading position, then record area, [key number,] status.
#define FILE_OPERATION_ROW(nnn) (1##nnn - 1000 - foliobox::kFirstFileOperation)
#define FILE_OPERATION_ENTRY(nnn)                                                      \
  static_assert(1##nnn - 1000 >= foliobox::kFirstFileOperation &&                      \
                FILE_OPERATION_ROW(nnn) < foliobox::kFileOperationCount);               \
  CBL_ENTRY int32_t FOLIOBOX_##nnn(void*, void* record, void* second, void* third) { \
    return foliobox::file_operation(FILE_OPERATION_ROW(nnn), record, second, third);  \
  }
#define FILE_OPERATION_ENTRIES(X)                                                         \
  X(008) X(009) X(010) X(011) X(012) X(013) X(014) X(015) X(016) X(017) X(018) X(019) \
  X(020) X(021) X(022) X(023) X(024) X(025) X(026) X(027) X(028) X(029) X(030) X(031) \
  X(032) X(033) X(034) X(035) X(036) X(037) X(038) X(039) X(040) X(041) X(042) X(043) \
  X(044) X(045) X(046)

FILE_OPERATION_ENTRIES(FILE_OPERATION_ENTRY)

// Distinct entries (a repeated one would be defined twice), each on a row of the table, as
// many as the rows: every row has its entry.
#define FILE_OPERATION_COUNT_ONE(nnn) +1
static_assert(0 FILE_OPERATION_ENTRIES(FILE_OPERATION_COUNT_ONE) == foliobox::kFileOperationCount);
