// The routines a class program calls: start-up, class handles, registration, loading and
// the three resolve routines.
#include "oo_model.h"

namespace {

// The 8-byte cache of one place of invocation: the class (bit 31 set for factory methods)
// and the entry last found for it.
class ResolveCache {
 public:
  static ResolveCache* at(void* raw) { return static_cast<ResolveCache*>(raw); }
  uint32_t key() const { return bytes::get_native<uint32_t>(key_); }
  void* entry() const { return bytes::get_pointer(entry_); }
  void set(uint32_t key, void* entry) {
    bytes::put_native(key_, key);
    bytes::put_pointer(entry_, entry);
  }

 private:
  // Byte arrays keep the record at exactly 8 bytes with no padding, as the static_assert checks.
  uint8_t key_[4];
  uint8_t entry_[4];
};
static_assert(sizeof(ResolveCache) == 8);

// Finds `name` from class `search_from` for `target` and fills the callee's frame.
int32_t resolve(const char* name, uint32_t target, uint32_t search_from, uint32_t lookup,
                void* cache) {
  const oo::Target* t = oo::live_target(target);
  if (t == nullptr) oo::fail("invocation of \"" + oo::name_of(name) + "\" on no live object");
  bool factory = t->is_class;
  // For class handle 5 the key is 0x80000005 when a factory method is sought and 5 for an instance
  // method, so one cache never serves both kinds.
  uint32_t key = search_from | (factory ? 0x80000000u : 0);
  void* entry = nullptr;
  ResolveCache* c = cache ? ResolveCache::at(cache) : nullptr;
  // A null cached entry never counts as a hit.
  if (c && c->key() == key && c->entry()) {
    entry = c->entry();
  } else {
    entry = oo::find_method(search_from, oo::name_of(name), factory);
    if (entry == nullptr) {
      const oo::ClassInfo* info = oo::class_info(search_from);
      oo::fail("method \"" + oo::name_of(name) + "\" not understood by class " +
               (info ? info->name : std::string("?")));
    }
    if (c) c->set(key, entry);
  }
  // The callee's frame is filled only after the method is found; the entry address is the return
  // value.
  oo::prepare_callee(target, lookup);
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry));
}

}  // namespace

// Points OOSTACKPTR into the frame stack and makes Base, registered, so classes can name it as
// superclass.
CBL_ENTRY int32_t oops(int32_t) {
  oo::frame_stack_ready();
  oo::base_class();
  return 0;
}

// Gives the handle of the class, making an unregistered one when none exists; the program name is
// kept only for a class made here.
CBL_ENTRY int32_t oopsgetclassobject(const char* class_name, const char* program_name) {
  std::string program = oo::name_of(program_name);
  return static_cast<int32_t>(oo::class_named(oo::name_of(class_name), true, program));
}

// Always returns 0; *status is 0 on registration, 1 without a class or block, 2 when already
// registered, 3 when the superclass is unknown or unregistered.
CBL_ENTRY int32_t oopsnewclass(const uint32_t* handle, const void* class_block, uint8_t* status) {
  uint8_t result = 0;
  oo::ClassInfo* info = handle ? oo::class_info(*handle) : nullptr;
  const OoClassBlock* block = OoClassBlock::at(class_block);
  if (info == nullptr || block == nullptr) {
    result = 1;
  } else if (info->registered) {
    result = 2;
  } else if (oo::ClassInfo* super = oo::class_info(block->superclass());
             super == nullptr || !super->registered) {
    result = 3;
  } else {
    info->superclass = block->superclass();
    info->data_size = block->data_size();
    info->init_entry = block->init_entry();
    info->class_entry = block->class_entry();
    uint32_t total = block->factory_count() + block->instance_count();
    // The first factory_count slots are factory methods, the rest instance methods.
    for (uint32_t i = 0; i < total; ++i) {
      const OoMethodSlot* slot = block->method(i);
      // The name field has a fixed width and may hold no NUL, so it is copied whole before name_of
      // trims it at the first space.
      std::string slot_name(slot->name(), OoMethodSlot::kNameWidth);
      oo::Method m{oo::name_of(slot_name.c_str()), slot->entry()};
      (i < block->factory_count() ? info->factory : info->instance).push_back(std::move(m));
    }
    info->registered = true;
  }
  if (status) *status = result;
  return 0;
}

CBL_ENTRY int32_t oopsloadclass(const char* name) {
  return rts_oo_class(oo::name_of(name).c_str()) != 0 ? 0 : 1;
}

CBL_ENTRY int32_t oopsresolve(const char* name, const uint32_t* target, uint32_t lookup,
                              void* cache) {
  uint32_t t = target ? *target : 0;
  const oo::Target* found = oo::live_target(t);
  // Searches from the target's own class; resolve ends the run when the target is not live.
  return resolve(name, t, found ? found->cls : 0, lookup, cache);
}

CBL_ENTRY int32_t oopsresolvetosuper(const char* name, const uint32_t* superclass,
                                     const void* frame, uint32_t lookup, void* cache) {
  uint32_t t = frame ? OoFrame::at(frame)->target() : 0;
  // The target comes from the given frame but the search starts at the named superclass.
  return resolve(name, t, superclass ? *superclass : 0, lookup, cache);
}

CBL_ENTRY int32_t oopsresolveself(const char* name, const void* frame, uint32_t lookup,
                                  void* cache) {
  uint32_t t = frame ? OoFrame::at(frame)->target() : 0;
  const oo::Target* found = oo::live_target(t);
  return resolve(name, t, found ? found->cls : 0, lookup, cache);
}
