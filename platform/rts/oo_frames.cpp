// The stack of 20-byte invocation frames behind the EXTERNAL pointer OOSTACKPTR.
#include <cstring>

#include "oo_model.h"

namespace oo {
namespace {

constexpr size_t kFrames = 4096;
unsigned char stack_bytes[kFrames * OoFrame::kSize];

// The EXTERNAL item OOSTACKPTR: a native pointer to the running method's frame.
unsigned char* stack_pointer_item() {
  static unsigned char* item = [] {
    void* p = nullptr;
    CBL_REF_EXT_DATA("OOSTACKPTR", &p, 4, 0);
    return static_cast<unsigned char*>(p);
  }();
  return item;
}

}  // namespace

void frame_stack_ready() {
  unsigned char* item = stack_pointer_item();
  if (bytes::get_pointer(item) == nullptr) bytes::put_pointer(item, stack_bytes);
}

unsigned char* current_frame() {
  frame_stack_ready();
  return bytes::get_pointer<unsigned char>(stack_pointer_item());
}

OoFrame* next_frame() {
  unsigned char* next = current_frame() + OoFrame::kSize;
  if (next < stack_bytes || next + OoFrame::kSize > stack_bytes + sizeof stack_bytes)
    fail("the frame stack behind OOSTACKPTR is full or damaged");
  return OoFrame::at(next);
}

void prepare_callee(uint32_t target, uint32_t lookup) {
  const Target* t = live_target(target);
  next_frame()->set(target, t && !t->is_class ? t->data : nullptr, t ? t->cls : 0, lookup);
}

void push_frame() { bytes::put_pointer(stack_pointer_item(), current_frame() + OoFrame::kSize); }
void pop_frame() { bytes::put_pointer(stack_pointer_item(), current_frame() - OoFrame::kSize); }

int32_t call_entry(void* entry, size_t argc, const uintptr_t* argv) {
  // The callers' convention leaves the arguments on the stack for the caller to remove, so
  // passing unused trailing slots is harmless: the callee reads the ones it declares.
  using Entry13 = int32_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                              uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                              uintptr_t);
  uintptr_t a[13] = {};
  for (size_t i = 0; i < argc && i < 13; ++i) a[i] = argv[i];
  auto fn = reinterpret_cast<Entry13>(reinterpret_cast<uintptr_t>(entry));
  return fn(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]);
}

}  // namespace oo
