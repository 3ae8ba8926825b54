// The class program FOLIOBOX: registers the class with the object run-time the first time it
// is called. Also the class entry FOLIOBOX_USR.
#include <cstdio>

#include "class_storage.h"
#include "method_table.h"

namespace foliobox {
namespace {

void* locate(const char* entry_name) { return rts_locate(entry_name, 12); }

// The class block handed to the object run-time: superclass, object data size, the entries
// of every method, of FOLIOBOX_INS and of FOLIOBOX_USR.
unsigned char* class_block() {
  static unsigned char block[OoClassBlock::size_for(kMethodCount)];
  return block;
}

void fill_class_block() {
  OoClassBlock* block = OoClassBlock::at(class_block());
  block->set_superclass(class_handles().base);
  block->set_data_size(sizeof(ObjectData));
  block->set_counts(kFactoryMethodCount, kMethodCount - kFactoryMethodCount);
  for (size_t number = 1; number <= kMethodCount; ++number) {
    char entry_name[13];
    std::snprintf(entry_name, sizeof entry_name, "FOLIOBOX_%03zu", number);
    OoMethodSlot* slot = block->method(number - 1);
    slot->set_name(method_name(number));
    slot->set_entry(locate(entry_name));
  }
  block->set_init_entry(locate("FOLIOBOX_INS"));
  block->set_class_entry(locate("FOLIOBOX_USR"));
}

void bind_external(const char* name, void** item, uint32_t size) {
  CBL_REF_EXT_DATA(name, item, size, 0);
}

}  // namespace
}  // namespace foliobox

CBL_ENTRY int32_t FOLIOBOX() {
  using namespace foliobox;
  static bool called = false;
  if (called) return return_code();
  called = true;

  oops(0);
  ClassHandles& h = class_handles();
  h.ookitbag = static_cast<uint32_t>(oopsgetclassobject("OOKITBAG ", "OOKITBAG "));
  h.foliobox = static_cast<uint32_t>(oopsgetclassobject("FOLIOBOX ", "FOLIOBOX "));
  h.base = static_cast<uint32_t>(oopsgetclassobject("BASE ", "base "));

  ExternalItems& x = external_items();
  bind_external("DADOS-IMPRESSAO ", &x.print_data, 64);
  bind_external("DATA-DIA ", &x.day_date, 21);
  bind_external("COMMAREA ", &x.comm_area, 525);
  bind_external("OOSTACKPTR ", &x.stack_pointer, 4);

  clear_site_caches();
  fill_class_block();
  uint8_t status = 0;
  oopsnewclass(&h.foliobox, class_block(), &status);
  if (status != 0) {
    MethodFrame frame;
    oopsloadclass("base ");
    oopsloadclass("OOKITBAG ");
  }
  return return_code();
}

CBL_ENTRY int32_t FOLIOBOX_USR() {
  foliobox::MethodFrame frame;
  return foliobox::return_code();
}
