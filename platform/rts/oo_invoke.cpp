// The application's side of the object run-time: finding a class and invoking a method.
#include "oo_model.h"

// Returns the handle only once the class is registered, else 0; an unknown or unregistered class
// gets one call of its class program (its recorded program, or the class name) and a second
// lookup.
CBL_ENTRY uint32_t rts_oo_class(const char* name) {
  oo::frame_stack_ready();
  std::string wanted = oo::name_of(name);
  uint32_t cls = oo::class_named(wanted, false);
  if (const oo::ClassInfo* info = oo::class_info(cls); info && info->registered) return cls;
  // The class program registers the class the first time it is called.
  std::string program = cls ? oo::class_info(cls)->program : wanted;
  if (program.empty() || rts_locate(program.c_str(), program.size()) == rts_unresolved())
    return 0;
  rts_call(program.c_str(), program.size(), 0, nullptr);
  cls = oo::class_named(wanted, false);
  const oo::ClassInfo* info = oo::class_info(cls);
  return info && info->registered ? cls : 0;
}

// Returns -1 for no live target or an unregistered class, -2 for an unknown method or more than 12
// arguments, else 0 with the method's own result in *result.
CBL_ENTRY int32_t rts_oo_invoke(uint32_t target, const char* method, size_t argc,
                                const uintptr_t* argv, int32_t* result) {
  oo::frame_stack_ready();
  const oo::Target* t = oo::live_target(target);
  if (t == nullptr || (t->is_class && !t->info->registered)) return -1;
  void* entry = oo::find_method(t->cls, oo::name_of(method), t->is_class);
  if (entry == nullptr || argc > 12) return -2;
  uintptr_t slots[13] = {};
  size_t n = 0;
  // With this leading zero, an instance method's 12 arguments still fit the 13 slots call_entry
  // passes.
  if (!t->is_class) slots[n++] = 0;  // the leading position of an instance method
  for (size_t i = 0; i < argc; ++i) slots[n++] = argv[i];
  oo::prepare_callee(target, 0);
  int32_t r = oo::call_entry(entry, n, slots);
  if (result) *result = r;
  return 0;
}

// Unlike rts_oo_invoke, any failure ends the run through fail, so only a method's result comes
// back.
CBL_ENTRY int32_t rts_oo_send(uint32_t target, const char* method, size_t argc,
                              const uintptr_t* argv) {
  int32_t result = 0;
  switch (rts_oo_invoke(target, method, argc, argv, &result)) {
    case 0: return result;
    case -1: oo::fail("invocation of \"" + oo::name_of(method) + "\" on no live object");
    default: oo::fail("method \"" + oo::name_of(method) + "\" not understood");
  }
}

CBL_ENTRY bool rts_oo_is_object(uint32_t target) {
  const oo::Target* t = oo::live_target(target);
  return t && !t->is_class;
}
