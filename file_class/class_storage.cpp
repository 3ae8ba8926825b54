/*
 * Keeps the class storage as function-local statics, so every object in the process shares one
 * return code, one set of handles, one set of EXTERNAL items and one site table; MethodFrame
 * pushes and pops frames on OOSTACKPTR.
 */
#include "class_storage.h"

#include <cstring>

namespace foliobox {

int32_t& return_code() {
  static int32_t value = 0;
  return value;
}

ClassHandles& class_handles() {
  static ClassHandles handles;
  return handles;
}

ExternalItems& external_items() {
  static ExternalItems items;
  return items;
}

namespace {
unsigned char* stack_pointer() {
  return bytes::get_pointer<unsigned char>(external_items().stack_pointer);
}
void set_stack_pointer(unsigned char* frame) {
  bytes::put_pointer(external_items().stack_pointer, frame);
}
}  // namespace

// Each frame sits OoFrame::kSize past the current one, so nested method calls stack up; frames
// must close in reverse order of opening.
MethodFrame::MethodFrame() {
  frame_ = stack_pointer() + OoFrame::kSize;
  set_stack_pointer(frame_);
}

MethodFrame::~MethodFrame() { set_stack_pointer(stack_pointer() - OoFrame::kSize); }

InvocationSite& site(Site s) {
  // Entries must follow the Site enum's order; the three callextfh entries share name and lookup
  // but keep separate caches.
  static InvocationSite sites[] = {
      {"new ", 761, {}},
      {"finalize ", 26477, {}},
      {"extfhinit ", 55174, {}},
      {"getfileinfo ", 16715, {}},
      {"openfile ", 27921, {}},
      {"callextfh ", 51476, {}},
      {"callextfh ", 51476, {}},
      {"callextfh ", 51476, {}},
      {"popkeylen ", 56800, {}},
      {"populakeycomp ", 62350, {}},
  };
  static_assert(std::size(sites) == static_cast<size_t>(Site::Count));
  return sites[static_cast<size_t>(s)];
}

// Zeroing every cache makes the next resolve at each site look the method up again.
void clear_site_caches() {
  for (size_t i = 0; i < static_cast<size_t>(Site::Count); ++i)
    std::memset(site(static_cast<Site>(i)).cache, 0, sizeof site(Site::NewInSuper).cache);
}

}  // namespace foliobox
