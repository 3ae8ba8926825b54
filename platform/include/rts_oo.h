// The object run-time of the run-time stand-in: EXTERNAL data items shared by name, classes
// registered by their class programs, objects created by the class Base, methods found by
// name without regard to case, and the stack of 20-byte invocation frames behind the
// EXTERNAL pointer OOSTACKPTR. Plus a small API through which a C++ program standing in for
// an application creates objects and invokes their methods by name.
//
// Handles: a class handle and an object reference are 32-bit values, never 0, both kinds
// naming a "target" of an invocation. A reference stays unique for the life of the process;
// once its object is finalized, every use of it is refused.
//
// Calling convention of methods: every parameter by reference (a pointer slot). An instance
// method gets one leading slot ahead of its own parameters, which the run-time and the
// classes pass as null; a factory method (invoked on a class handle) gets none. A method
// returns its 32-bit result.
//
// Frames: OOSTACKPTR holds the address of the frame of the method that runs. A method, on
// entry, adds 20 to OOSTACKPTR and finds its frame there; on exit it subtracts 20. Whoever
// invokes a method (a resolve routine, Base's new, or rts_oo_invoke) fills the frame that
// follows the current one before the call, so the callee's frame names its target.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "cbl_export.h"
#include "rts.h"
#include "text.h"

// ---------------------------------------------------------------------------------------
// EXTERNAL data items.
//
// CBL_REF_EXT_DATA binds the item `name` (ending at its first space or NUL, case ignored,
// at most 30 characters) of `size` bytes: the first binding of a name creates the item,
// `size` bytes of x"00" that live until the process ends; every binding stores the item's
// address into *pointer. Returns 0; 1 (and a null *pointer) when the item exists with
// another size or the name is empty or too long. `flags` must be 0.
CBL_ENTRY int32_t CBL_REF_EXT_DATA(const char* name, void** pointer, uint32_t size,
                                   uint32_t flags);

// ---------------------------------------------------------------------------------------
// The invocation frame: 20 bytes on the object run-time's stack.
class OoFrame {
 public:
  static constexpr size_t kSize = 20;
  static OoFrame* at(void* raw) { return static_cast<OoFrame*>(raw); }
  static const OoFrame* at(const void* raw) { return static_cast<const OoFrame*>(raw); }

  // Bytes 0-3: the target (object reference or class handle) of the running method.
  uint32_t target() const { return bytes::get_native<uint32_t>(target_); }
  // Bytes 4-7: the address of the target's object data (null for a class).
  unsigned char* object_data() const { return bytes::get_pointer<unsigned char>(data_); }
  // Bytes 8-11: the class in whose method table the running method was found.
  uint32_t method_class() const { return bytes::get_native<uint32_t>(method_class_); }
  // Bytes 12-15: the lookup number the caller passed with the method's name (0 if none).
  uint32_t lookup_number() const { return bytes::get_native<uint32_t>(lookup_); }

  void set(uint32_t target, const void* data, uint32_t method_class, uint32_t lookup) {
    bytes::put_native(target_, target);
    bytes::put_pointer(data_, data);
    bytes::put_native(method_class_, method_class);
    bytes::put_native(lookup_, lookup);
    bytes::put_native<uint32_t>(reserved_, 0);
  }

 private:
  uint8_t target_[4];
  uint8_t data_[4];
  uint8_t method_class_[4];
  uint8_t lookup_[4];
  uint8_t reserved_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(OoFrame, data_) == 4);
    static_assert(offsetof(OoFrame, method_class_) == 8);
    static_assert(offsetof(OoFrame, lookup_) == 12);
  }
};
static_assert(sizeof(OoFrame) == OoFrame::kSize);
static_assert(alignof(OoFrame) == 1);

// ---------------------------------------------------------------------------------------
// The class block a class program hands to oopsnewclass. Native 32-bit fields:
//   0  superclass handle          4  size of an object's data
//   8  count of factory methods  12  count of instance methods
//  16  instance-initialisation entry (run on each new object's data, may be null)
//  20  class entry (kept; this run-time does not call it)
//  24  the method slots, factory methods first, then the instance methods.
// A method slot: the method's name (32 characters, blank-padded, any case), then its
// entry's address (4 bytes).
class OoMethodSlot {
 public:
  static constexpr size_t kSize = 36;
  static constexpr size_t kNameWidth = 32;
  const char* name() const { return name_; }
  void* entry() const { return bytes::get_pointer(entry_); }
  // Blank-padded, cut at 32 characters.
  void set_name(const char* name) {
    text::put_padded(name_, kNameWidth, name ? std::string_view(name) : std::string_view());
  }
  void set_entry(const void* entry) { bytes::put_pointer(entry_, entry); }

 private:
  char name_[kNameWidth];
  uint8_t entry_[4];
};
static_assert(sizeof(OoMethodSlot) == OoMethodSlot::kSize);

class OoClassBlock {
 public:
  static constexpr size_t kHeaderSize = 24;
  static constexpr size_t size_for(size_t methods) {
    return kHeaderSize + methods * OoMethodSlot::kSize;
  }
  static OoClassBlock* at(void* raw) { return static_cast<OoClassBlock*>(raw); }
  static const OoClassBlock* at(const void* raw) { return static_cast<const OoClassBlock*>(raw); }

  uint32_t superclass() const { return bytes::get_native<uint32_t>(superclass_); }
  uint32_t data_size() const { return bytes::get_native<uint32_t>(data_size_); }
  uint32_t factory_count() const { return bytes::get_native<uint32_t>(factory_count_); }
  uint32_t instance_count() const { return bytes::get_native<uint32_t>(instance_count_); }
  void* init_entry() const { return bytes::get_pointer(init_entry_); }
  void* class_entry() const { return bytes::get_pointer(class_entry_); }
  // Slot i, 0-based over factory then instance methods.
  OoMethodSlot* method(size_t i) {
    return reinterpret_cast<OoMethodSlot*>(reinterpret_cast<unsigned char*>(this) +
                                           kHeaderSize + i * OoMethodSlot::kSize);
  }
  const OoMethodSlot* method(size_t i) const { return const_cast<OoClassBlock*>(this)->method(i); }

  void set_superclass(uint32_t h) { bytes::put_native(superclass_, h); }
  void set_data_size(uint32_t n) { bytes::put_native(data_size_, n); }
  void set_counts(uint32_t factory, uint32_t instance) {
    bytes::put_native(factory_count_, factory);
    bytes::put_native(instance_count_, instance);
  }
  void set_init_entry(const void* e) { bytes::put_pointer(init_entry_, e); }
  void set_class_entry(const void* e) { bytes::put_pointer(class_entry_, e); }

 private:
  uint8_t superclass_[4];
  uint8_t data_size_[4];
  uint8_t factory_count_[4];
  uint8_t instance_count_[4];
  uint8_t init_entry_[4];
  uint8_t class_entry_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(OoClassBlock, data_size_) == 4);
    static_assert(offsetof(OoClassBlock, factory_count_) == 8);
    static_assert(offsetof(OoClassBlock, instance_count_) == 12);
    static_assert(offsetof(OoClassBlock, init_entry_) == 16);
    static_assert(offsetof(OoClassBlock, class_entry_) == 20);
  }
};
static_assert(sizeof(OoClassBlock) == OoClassBlock::kHeaderSize);

// ---------------------------------------------------------------------------------------
// The routines a class program calls. Names end at their first space or NUL; class and
// method names are compared without regard to case. A `cache` is the caller's 8 bytes for
// one place of invocation (x"00" at first): the resolve routines keep there the class they
// last resolved for and the entry found, and answer from it while the class is the same.
// A lookup number is the caller's fixed number for a method name; it is recorded in the
// callee's frame and plays no part in the lookup.
//
// Each resolve routine returns the entry's address and fills the frame after the current
// one so that the callee's frame names the target. A method that no class of the target
// understands, an unknown target or a full frame stack is reported on stderr and ends the
// process with exit code 173, as an invocation the run-time cannot perform ends a run.

// Prepares the object run-time (the frame stack behind OOSTACKPTR). `value` is 0. Returns 0.
CBL_ENTRY int32_t oops(int32_t value);

// The handle of the class `class_name`, whose class program is the entry `program_name`;
// the first mention makes the handle, registered or not. "Base" is the run-time's own class.
CBL_ENTRY int32_t oopsgetclassobject(const char* class_name, const char* program_name);

// Registers the class *handle from `class_block` (copied; the block may change afterwards).
// *status := 0 when registered; 1 when the handle names no class; 2 when the class is
// registered already; 3 when the superclass is not a registered class. Returns 0.
CBL_ENTRY int32_t oopsnewclass(const uint32_t* handle, const void* class_block, uint8_t* status);

// Makes sure the class `name` is registered, calling its class program by name when it is
// not. Returns 0 when the class is registered afterwards, else 1.
CBL_ENTRY int32_t oopsloadclass(const char* name);

// The entry of method `name` of the target *target (an object: its instance methods; a
// class handle: its factory methods), searching its class and then each superclass.
CBL_ENTRY int32_t oopsresolve(const char* name, const uint32_t* target, uint32_t lookup,
                              void* cache);

// The entry of method `name`, searched from the class *superclass upwards, for the target of
// `frame` (instance or factory methods after the target's kind).
CBL_ENTRY int32_t oopsresolvetosuper(const char* name, const uint32_t* superclass,
                                     const void* frame, uint32_t lookup, void* cache);

// The entry of method `name` of the target of `frame`, searched from the target's class.
CBL_ENTRY int32_t oopsresolveself(const char* name, const void* frame, uint32_t lookup,
                                  void* cache);

// ---------------------------------------------------------------------------------------
// The class Base (handle rts_oo_base()): factory "new" (object reference out) creates an
// object of the class that the factory method runs for: object data of the class block's
// size, x"00", then each instance-initialisation entry of its classes from the top down,
// each with a frame naming the new object. Factory "finalize" (object reference in/out)
// finalizes the object named and stores null into the reference. Instance "finalize" (the
// leading slot, then an optional object reference) finalizes the target object and stores
// null into the reference when one is given. Finalizing frees the object data; it runs
// nothing of the object's classes.
CBL_ENTRY uint32_t rts_oo_base(void);

// ---------------------------------------------------------------------------------------
// API for an application program written in C++.

// The handle of the class `name`, loading it (its class program of the same name, called
// by name) when it is not registered yet; 0 when it cannot be loaded.
CBL_ENTRY uint32_t rts_oo_class(const char* name);

// Invokes method `method` on `target` with `argc` parameter slots (instance methods get the
// null leading slot in front of them), at most 12. Stores the method's result into *result.
// Returns 0; -1 when the target is not a live object or registered class, -2 when it does
// not understand the method (nothing is invoked then).
CBL_ENTRY int32_t rts_oo_invoke(uint32_t target, const char* method, size_t argc,
                                const uintptr_t* argv, int32_t* result);

// As rts_oo_invoke, but returns the method's result; a target that is not live or does not
// understand the method is reported on stderr and ends the process with exit code 173.
CBL_ENTRY int32_t rts_oo_send(uint32_t target, const char* method, size_t argc,
                              const uintptr_t* argv);

// True while `target` names a live object.
CBL_ENTRY bool rts_oo_is_object(uint32_t target);

namespace rts::oo {
// send(obj, "ReadRandom", record, &key, status): each argument a pointer (or null); the
// method's result.
template <typename... A>
inline int32_t send(uint32_t target, const char* method, A... args) {
  const uintptr_t argv[sizeof...(A) + 1] = {rts::slot(args)..., 0};
  return rts_oo_send(target, method, sizeof...(A), argv);
}
// A new object of the class `class_name` (its factory method "new"); 0 when the class cannot
// be loaded.
inline uint32_t create(const char* class_name) {
  uint32_t cls = rts_oo_class(class_name);
  if (cls == 0) return 0;
  uint32_t object = 0;
  send(cls, "new", &object);
  return object;
}
}  // namespace rts::oo
