// Opening a file: GETFILEINFO names the file through the application's NAMEWARP and sends
// the file-information request; OPENFILE sets the modes and sends the OPEN; ABRE runs the
// first and, after a status "00", the second.
#include <cstring>

#include "class_storage.h"
#include "open_parameters.h"
#include "text.h"

namespace foliobox {
namespace {

constexpr size_t kFileNameSize = 60;
constexpr size_t kNameBufferSize = 256;

// The file status GETFILEINFO gives, without sending anything, for a name longer than the
// 64-character assigned name: "30", a permanent error.
constexpr tabrelay::FileStatus kNameTooLong{'3', '0'};

// The working items of GETFILEINFO, shared by every object.
struct NameWorkItems {
  char name[kNameBufferSize];
  unsigned char length[4];  // big-endian
  unsigned char flag;
};
NameWorkItems& work() {
  static NameWorkItems items;
  return items;
}

const OpenParameters& parameters_or_blank(const void* record) {
  static const char blank[OpenParameters::kSize] = {};
  return *OpenParameters::at(record ? record : blank);
}

}  // namespace
}  // namespace foliobox

using namespace foliobox;

// ABRE: open parameter record, file name, status.
CBL_ENTRY int32_t FOLIOBOX_004(void*, const void* parameters, const char* name, char* status) {
  MethodFrame frame;
  invoke_self(frame, Site::GetFileInfoInAbre, parameters, name, status);
  if (frame.object().fcd().status() == tabrelay::status::kOk)
    invoke_self(frame, Site::OpenFileInAbre, parameters, name, status);
  hand_back_status(frame.object(), status);
  return return_code();
}

// GETFILEINFO: open parameter record, file name, status.
CBL_ENTRY int32_t FOLIOBOX_005(void*, const void* parameters, const char* name, char* status) {
  MethodFrame frame;
  NameWorkItems& w = work();
  std::memset(w.name, ' ', sizeof w.name);
  if (name) std::memcpy(w.name, name, kFileNameSize);
  bytes::put_be32(w.length, kNameBufferSize);
  w.flag = 0x00;
  return_code() = rts::call("NAMEWARP", w.length, w.name, &w.flag);

  ObjectData& object = frame.object();
  tabrelay::Fcd& fcd = object.fcd();
  if (bytes::get_be32(w.length) > ObjectData::kAssignedNameSize) {
    // Cutting the name would name another file (for a MySQL file name, another table), so
    // the name is refused and no request is sent; the FCD is left naming no file.
    fcd.set_name_address(nullptr);
    fcd.set_name_length(0);
    object.set_name_length(0);
    fcd.set_status(kNameTooLong);
    hand_back_status(object, status);
    return return_code();
  }
  // An FCD that holds no open file but still carries TABRELAY's ownership mark (it was
  // closed while another FCD kept its table open, or its OPEN failed) would make the
  // file-information request TABRELAY's own call on a closed file, answered "47", and ABRE
  // could never open it again. TABRELAY keeps nothing for such an FCD, so the mark is
  // dropped: the request goes where it went at the first opening, and the OPEN of a MySQL
  // file name makes the FCD TABRELAY's again.
  if (fcd.file_handle() == nullptr && fcd.is_owned()) fcd.set_ownership(0x00);
  std::memcpy(object.assigned_name(), w.name, ObjectData::kAssignedNameSize);
  uint16_t length = bytes::get_be16(w.length + 2);
  object.set_name_length(length);
  fcd.set_name_length(length);
  fcd.set_name_address(object.assigned_name());
  fcd.set_key_block_address(object.key_block());
  fcd.set_flags(parameters_or_blank(parameters).flags());
  object.operation()[0] = 0x00;
  object.operation()[1] = 0x06;
  invoke_self(frame, Site::CallExtfhInGetFileInfo);
  hand_back_status(frame.object(), status);
  return return_code();
}

// OPENFILE: open parameter record, file name (not read), status.
CBL_ENTRY int32_t FOLIOBOX_006(void*, const void* parameters, const char*, char* status) {
  MethodFrame frame;
  const OpenParameters& p = parameters_or_blank(parameters);
  ObjectData& object = frame.object();
  // On a file that is already open (its FCD holds a file handle) the OPEN changes nothing:
  // TABRELAY answers "00" and says in its message that the file is already open. The modes
  // stay as the first OPEN set them, so the file stays usable; marking it not open here
  // would make every later record operation fail with 9/002.
  if (object.fcd().file_handle() == nullptr) {
    object.fcd().set_open_mode(tabrelay::kOpenModeClosed);
    object.fcd().set_access_mode(p.access_mode());
    object.fcd().set_lock_mode(p.lock_mode());
  }
  object.operation()[0] = 0xFA;
  object.operation()[1] = p.open_operation();
  invoke_self(frame, Site::CallExtfhInOpenFile);
  hand_back_status(frame.object(), status);
  return return_code();
}
