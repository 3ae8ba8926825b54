// The factory methods NEW and FINALIZE, the instance initialisation FOLIOBOX_INS and the
// instance methods ExtfhInit and CallExtfh.
#include <cstring>

#include "class_storage.h"

namespace foliobox {
namespace {

// Resolves a method of the superclass Base for the frame's target and calls it with the
// object-reference parameter.
void call_super(const MethodFrame& frame, Site s, uint32_t* reference) {
  InvocationSite& where = site(s);
  int32_t entry = oopsresolvetosuper(where.name, &class_handles().base, frame.address(),
                                     where.lookup, where.cache);
  reinterpret_cast<int32_t (*)(uint32_t*)>(static_cast<uintptr_t>(static_cast<uint32_t>(entry)))(
      reference);
}

// Closes the file of the object `reference` names when it is open (its FCD holds a file
// handle), through its CloseFile method with the record area the FCD already names: the
// file's record lock and its share of the table go back to TABRELAY, which no one could ask
// for once the object is gone. Nothing is sent for a file that is closed or was never opened,
// nor for a reference that names no live object with these methods.
void close_open_file(uint32_t reference) {
  unsigned char fcd[tabrelay::Fcd::kSize];
  int32_t ignored;
  const uintptr_t get_fcd[] = {reinterpret_cast<uintptr_t>(fcd)};
  if (rts_oo_invoke(reference, "GetFCD", 1, get_fcd, &ignored) != 0) return;
  const tabrelay::Fcd& state = *tabrelay::Fcd::at(fcd);
  if (state.file_handle() == nullptr) return;
  const uintptr_t close_file[] = {reinterpret_cast<uintptr_t>(state.record_address()), 0};
  rts_oo_invoke(reference, "CloseFile", 2, close_file, &ignored);
}

}  // namespace
}  // namespace foliobox

using namespace foliobox;

// NEW: Base makes the object (running FOLIOBOX_INS on its data); then ExtfhInit runs on it.
CBL_ENTRY int32_t FOLIOBOX_001(uint32_t* reference) {
  MethodFrame frame;
  call_super(frame, Site::NewInSuper, reference);
  InvocationSite& where = site(Site::ExtfhInitOnNewObject);
  int32_t entry = oopsresolve(where.name, reference, where.lookup, where.cache);
  reinterpret_cast<int32_t (*)(void*)>(static_cast<uintptr_t>(static_cast<uint32_t>(entry)))(nullptr);
  return return_code();
}

// FINALIZE: an object whose file is open closes it first, as CloseFile does; then the
// reference goes on to Base. Finalizing an object whose file is closed sends nothing to the
// file handler.
CBL_ENTRY int32_t FOLIOBOX_002(uint32_t* reference) {
  MethodFrame frame;
  if (reference != nullptr) close_open_file(*reference);
  call_super(frame, Site::FinalizeInSuper, reference);
  return return_code();
}

CBL_ENTRY int32_t FOLIOBOX_INS() {
  MethodFrame frame;
  std::memset(frame.object().reserved(), ' ', ObjectData::kReservedSize);
  return return_code();
}

// ExtfhInit: FCD 100 bytes x"00" but the organization x"FF"; operation code x"00" x"00".
CBL_ENTRY int32_t FOLIOBOX_003(void*) {
  MethodFrame frame;
  ObjectData& object = frame.object();
  std::memset(object.fcd().raw(), 0, tabrelay::Fcd::kSize);
  object.operation()[0] = 0x00;
  object.operation()[1] = 0x00;
  object.fcd().set_organization(0xFF);
  return return_code();
}

// CallExtfh: TABRELAY's handler entry, by name, with the object's operation code and FCD.
CBL_ENTRY int32_t FOLIOBOX_007(void*) {
  MethodFrame frame;
  ObjectData& object = frame.object();
  return_code() = rts::call("TABRELAY", object.operation(), object.fcd().raw());
  return return_code();
}
