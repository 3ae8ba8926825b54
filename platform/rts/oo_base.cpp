// The class Base: creating and finalizing objects.
#include <cstdlib>

#include "oo_model.h"

namespace {

void finalize(uint32_t reference) {
  oo::Target* t = oo::live_target(reference);
  if (t == nullptr || t->is_class) return;
  std::free(t->data);
  t->data = nullptr;
  t->live = false;
}

// Factory "new": the frame names the class to make an object of.
int32_t base_new(uint32_t* reference) {
  oo::push_frame();
  uint32_t cls = OoFrame::at(oo::current_frame())->target();
  const oo::ClassInfo* info = oo::class_info(cls);
  if (info == nullptr || !info->registered) oo::fail("\"new\" for a class that is not registered");
  auto* data = static_cast<unsigned char*>(std::calloc(info->data_size ? info->data_size : 1, 1));
  if (data == nullptr) oo::fail("no memory for a new object of class " + info->name);
  uint32_t object = oo::add_object(cls, data);

  // The instance-initialisation entries run from the topmost class down.
  std::vector<void*> inits;
  for (uint32_t c = cls; const oo::ClassInfo* ci = oo::class_info(c); c = ci->superclass) {
    if (ci->init_entry) inits.push_back(ci->init_entry);
    if (inits.size() > 64) break;
  }
  for (auto it = inits.rbegin(); it != inits.rend(); ++it) {
    oo::prepare_callee(object, 0);
    oo::call_entry(*it, 0, nullptr);
  }
  if (reference) *reference = object;
  oo::pop_frame();
  return 0;
}

// Factory "finalize": finalizes the object named by the parameter.
int32_t base_finalize_named(uint32_t* reference) {
  oo::push_frame();
  if (reference) {
    finalize(*reference);
    *reference = 0;
  }
  oo::pop_frame();
  return 0;
}

// Instance "finalize": finalizes the target.
int32_t base_finalize_self(void*, uint32_t* reference) {
  oo::push_frame();
  finalize(OoFrame::at(oo::current_frame())->target());
  if (reference) *reference = 0;
  oo::pop_frame();
  return 0;
}

}  // namespace

namespace oo {

uint32_t base_class() {
  static uint32_t handle = 0;
  if (handle == 0) {
    // class_named treats the name Base specially, so the record is made under another key
    // and renamed.
    handle = class_named("$BASE", true, "$BASE");
    ClassInfo* info = class_info(handle);
    info->name = "BASE";
    info->factory = {{"NEW", reinterpret_cast<void*>(&base_new)},
                     {"FINALIZE", reinterpret_cast<void*>(&base_finalize_named)}};
    info->instance = {{"FINALIZE", reinterpret_cast<void*>(&base_finalize_self)}};
    info->registered = true;
  }
  return handle;
}

}  // namespace oo

CBL_ENTRY uint32_t rts_oo_base(void) { return oo::base_class(); }
