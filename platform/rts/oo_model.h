// Internal to the object run-time: the table of targets (classes and objects), method
// lookup, the frame stack and the way the run-time calls an entry. See rts_oo.h for the
// contracts the classes and applications see.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rts_oo.h"

namespace oo {

struct Method {
  std::string name;  // upper case
  void* entry;
};

struct ClassInfo {
  std::string name;     // upper case
  std::string program;  // the entry that registers the class, as first named
  bool registered = false;
  uint32_t superclass = 0;
  uint32_t data_size = 0;
  void* init_entry = nullptr;
  void* class_entry = nullptr;
  std::vector<Method> factory, instance;
};

// One class or object. Handles are index + 1 into the table and are never reused.
struct Target {
  bool is_class = false;
  bool live = true;
  uint32_t cls = 0;               // an object's class; a class's own handle
  unsigned char* data = nullptr;  // an object's data
  std::unique_ptr<ClassInfo> info;  // a class's description
};

// The target `handle` names, or null when it names none or one finalized.
Target* live_target(uint32_t handle);
// The class `handle` names, or null.
ClassInfo* class_info(uint32_t handle);
// The handle of the class named `name` (case ignored); with `create`, a new unregistered
// class is made when there is none (its class program named `program`), else 0.
uint32_t class_named(std::string_view name, bool create, std::string_view program = {});
// A new live object of class `cls` over `data`.
uint32_t add_object(uint32_t cls, unsigned char* data);

// A name as the callers pass it: up to its first space or NUL, at most 64 bytes, in upper
// case.
std::string name_of(const char* text);

// The entry of method `name` (upper case) in the factory or instance tables of `cls` and its
// superclasses; null when none has it.
void* find_method(uint32_t cls, const std::string& name, bool factory);

// The built-in class Base, made on first use.
uint32_t base_class();

// The frame stack. `frame_stack_ready` makes sure OOSTACKPTR points into the stack.
void frame_stack_ready();
// The frame of the method that runs (the address in OOSTACKPTR).
unsigned char* current_frame();
// The frame after the current one, where the next callee will find its target. Ends the
// run when the stack is full.
OoFrame* next_frame();
// Fills the next frame for an invocation of a method of `target`.
void prepare_callee(uint32_t target, uint32_t lookup);
// A method of the run-time itself moves OOSTACKPTR like any method.
void push_frame();
void pop_frame();

// Calls `entry` with `argc` pointer-sized slots (at most 13), returning its result.
int32_t call_entry(void* entry, size_t argc, const uintptr_t* argv);

// Reports on stderr and ends the run with exit code 173.
[[noreturn]] void fail(const std::string& message);

}  // namespace oo
