// The methods on the FCD and the key definition block (Acesso, PopulaKeyComp, PopKeyLen,
// SetFCD, GetFCD), TABRELAY's last message and command (RetErro, RetCmd) and Limpo. None
// sends a file operation.
#include <cstring>

#include "class_storage.h"
#include "key_block.h"

namespace foliobox {
namespace {

// The pointer that PopKeyLen has PopulaKeyComp fill, shared by every object.
unsigned char component_pointer[4];

// Calls TABRELAY's service entry `entry` (RetornaErro, RetornaCmd) with `text`. The entry is
// found by name once TABRELAY's library is loaded, which the first request through CallExtfh
// does. Asked before any request (for example right after GETFILEINFO refused a long name,
// the moment to ask why), the entry would not be found and the CALL would end the run; so
// the library is loaded first by its file name, as a CALL of "TABRELAY.DLL" loads it. Its
// message area and command text are then handed back as they stand.
int32_t call_tabrelay_service(const char* entry, char* text) {
  if (rts_locate(entry, std::strlen(entry)) == rts_unresolved())
    rts_locate("TABRELAY.DLL", std::strlen("TABRELAY.DLL"));
  return rts::call(entry, text);
}

}  // namespace
}  // namespace foliobox

using namespace foliobox;

// Acesso: FCD access mode := the digit's low four bits.
CBL_ENTRY int32_t FOLIOBOX_047(void*, const char* digit) {
  MethodFrame frame;
  if (digit) frame.object().fcd().set_access_mode(static_cast<uint8_t>(*digit & 0x0F));
  return return_code();
}

// PopulaKeyComp: key number (2 bytes, big-endian) in; pointer (native) out: the address of
// the component definition that the key's length is taken from, or null when the key number
// is not below the key count (or the definition lies beyond the block).
CBL_ENTRY int32_t FOLIOBOX_048(void*, const void* key, void* pointer) {
  MethodFrame frame;
  ObjectData& object = frame.object();
  KeyBlock block(object.key_block(), ObjectData::kKeyBlockCapacity);
  unsigned char* component = key ? block.component_for(bytes::get_be16(key)) : nullptr;
  if (pointer) bytes::put_pointer(pointer, component);
  return return_code();
}

// PopKeyLen: key number in; FCD key length := that key's component length (0 for a key the
// block does not define), FCD key id := the key number.
CBL_ENTRY int32_t FOLIOBOX_049(void*, const void* key) {
  MethodFrame frame;
  invoke_self(frame, Site::PopulaKeyCompInPopKeyLen, key, component_pointer);
  tabrelay::Fcd& fcd = frame.object().fcd();
  const auto* component = bytes::get_pointer<const unsigned char>(component_pointer);
  fcd.set_key_length(component ? KeyBlock::component_length(component) : 0);
  if (key) fcd.set_key_id(bytes::get_be16(key));
  return return_code();
}

// SetFCD: the object's FCD := the caller's 100 bytes, every one of them.
CBL_ENTRY int32_t FOLIOBOX_050(void*, const void* area) {
  MethodFrame frame;
  if (area) std::memcpy(frame.object().fcd().raw(), area, tabrelay::Fcd::kSize);
  return return_code();
}

// GetFCD: the caller's 100 bytes := the object's FCD.
CBL_ENTRY int32_t FOLIOBOX_051(void*, void* area) {
  MethodFrame frame;
  if (area) std::memcpy(area, frame.object().fcd().raw(), tabrelay::Fcd::kSize);
  return return_code();
}

// RetErro: TABRELAY's message area (1024 bytes) into the caller's text. Without a text
// nothing is called (the entry would write its 1024 bytes through a null address).
CBL_ENTRY int32_t FOLIOBOX_052(void*, char* text) {
  MethodFrame frame;
  if (text) return_code() = call_tabrelay_service("RetornaErro", text);
  return return_code();
}

// RetCmd: TABRELAY's last command text (64000 bytes) into the caller's text; without a
// text nothing is called.
CBL_ENTRY int32_t FOLIOBOX_053(void*, char* text) {
  MethodFrame frame;
  if (text) return_code() = call_tabrelay_service("RetornaCmd", text);
  return return_code();
}

// Limpo: nothing.
CBL_ENTRY int32_t FOLIOBOX_054(void*) {
  MethodFrame frame;
  return return_code();
}
