// The class storage of FOLIOBOX, one copy per process and shared by every object: the
// RETURN-CODE every entry hands back, the class handles, the bound EXTERNAL items, and the
// places where the class invokes a method by name with their caches. Also the frame that
// every method keeps on the object run-time's stack.
#pragma once
#include <cstdint>

#include "object_data.h"
#include "rts_oo.h"

namespace foliobox {

// The result of the last CALL of TABRELAY, NAMEWARP, RetornaErro or RetornaCmd made by any
// method; 0 at first.
int32_t& return_code();

struct ClassHandles {
  uint32_t ookitbag = 0;
  uint32_t foliobox = 0;
  uint32_t base = 0;
};
ClassHandles& class_handles();

// The EXTERNAL items bound at registration. Only OOSTACKPTR is used afterwards.
struct ExternalItems {
  void* print_data = nullptr;   // DADOS-IMPRESSAO, 64 bytes
  void* day_date = nullptr;     // DATA-DIA, 21 bytes
  void* comm_area = nullptr;    // COMMAREA, 525 bytes
  void* stack_pointer = nullptr;  // OOSTACKPTR, 4 bytes: the running method's frame
};
ExternalItems& external_items();

// The frame of a running method: opened on construction (OOSTACKPTR + 20), closed on
// destruction (OOSTACKPTR - 20).
class MethodFrame {
 public:
  MethodFrame();
  ~MethodFrame();
  MethodFrame(const MethodFrame&) = delete;
  MethodFrame& operator=(const MethodFrame&) = delete;

  unsigned char* address() const { return frame_; }
  // The method's object data, read from the frame each time (bytes 4-7).
  ObjectData& object() const { return *ObjectData::at(OoFrame::at(frame_)->object_data()); }

 private:
  unsigned char* frame_;
};

// The places where the class invokes a method by name, each with its name, lookup number
// and 8-byte cache.
enum class Site {
  NewInSuper,
  FinalizeInSuper,
  ExtfhInitOnNewObject,
  GetFileInfoInAbre,
  OpenFileInAbre,
  CallExtfhInGetFileInfo,
  CallExtfhInOpenFile,
  CallExtfhInFileOperation,
  PopKeyLenInStart,
  PopulaKeyCompInPopKeyLen,
  Count
};
struct InvocationSite {
  const char* name;  // lower case, followed by a space
  uint16_t lookup;
  unsigned char cache[8];
};
InvocationSite& site(Site s);
void clear_site_caches();

// Invokes a method of the frame's own object: resolves it by name and calls its entry with a
// null leading argument followed by `args`.
template <typename... A>
inline void invoke_self(const MethodFrame& frame, Site s, A... args) {
  InvocationSite& where = site(s);
  int32_t entry = oopsresolveself(where.name, frame.address(), where.lookup, where.cache);
  using Method = int32_t (*)(void*, A...);
  reinterpret_cast<Method>(static_cast<uintptr_t>(static_cast<uint32_t>(entry)))(nullptr, args...);
}

// Copies the FCD's file status into a method's status parameter (when one was given).
inline void hand_back_status(ObjectData& object, void* status) {
  if (status == nullptr) return;
  tabrelay::FileStatus s = object.fcd().status();
  static_cast<char*>(status)[0] = s.bytes[0];
  static_cast<char*>(status)[1] = s.bytes[1];
}

}  // namespace foliobox
