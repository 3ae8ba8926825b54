// The table of classes and objects, and method lookup by name without regard to case.
#include <cstdio>
#include <cstring>
#include <deque>

#include "oo_model.h"

namespace oo {
namespace {

std::deque<Target>& targets() {
  static std::deque<Target> all;  // references stay valid as it grows
  return all;
}

uint32_t add_target(Target t) {
  targets().push_back(std::move(t));
  return static_cast<uint32_t>(targets().size());
}

}  // namespace

Target* live_target(uint32_t handle) {
  if (handle == 0 || handle > targets().size()) return nullptr;
  Target& t = targets()[handle - 1];
  return t.live ? &t : nullptr;
}

ClassInfo* class_info(uint32_t handle) {
  Target* t = live_target(handle);
  return t && t->is_class ? t->info.get() : nullptr;
}

uint32_t class_named(std::string_view name, bool create, std::string_view program) {
  std::string wanted = name_of(std::string(name).c_str());
  if (wanted == "BASE") return base_class();
  for (size_t i = 0; i < targets().size(); ++i) {
    const Target& t = targets()[i];
    if (t.is_class && t.info->name == wanted) return static_cast<uint32_t>(i + 1);
  }
  if (!create || wanted.empty()) return 0;
  Target t;
  t.is_class = true;
  t.info = std::make_unique<ClassInfo>();
  t.info->name = wanted;
  t.info->program = program.empty() ? wanted : std::string(program);
  uint32_t handle = add_target(std::move(t));
  targets()[handle - 1].cls = handle;
  return handle;
}

uint32_t add_object(uint32_t cls, unsigned char* data) {
  Target t;
  t.cls = cls;
  t.data = data;
  return add_target(std::move(t));
}

std::string name_of(const char* text) {
  std::string name;
  if (text == nullptr) return name;
  for (size_t i = 0; i < 64 && text[i] != ' ' && text[i] != '\0'; ++i) {
    char c = text[i];
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name;
}

void* find_method(uint32_t cls, const std::string& name, bool factory) {
  // A chain of classes is short; the bound only guards against a class that names itself
  // (or a descendant) as its superclass.
  for (int depth = 0; depth < 64; ++depth) {
    const ClassInfo* info = class_info(cls);
    if (info == nullptr || !info->registered) return nullptr;
    for (const Method& m : factory ? info->factory : info->instance)
      if (m.name == name) return m.entry;
    cls = info->superclass;
  }
  return nullptr;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "object run-time: %s\n", message.c_str());
  rts_stop_run(173);
}

}  // namespace oo
