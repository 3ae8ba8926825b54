// The object run-time: EXTERNAL items, class registration and loading, Base's new and
// finalize, method lookup without regard to case, frames behind OOSTACKPTR, the resolve
// routines with their caches, and the application's invocation API. A small class, "Memo",
// is defined here the way a class program registers itself.
#include <gtest/gtest.h>

#include <cstring>

#include "rts_oo.h"

namespace {

// Memo's object data: 4 bytes set by its instance initialisation, then a remembered value.
struct MemoData {
  char init[4];
  int32_t value;
};

// Looks up the 4-byte EXTERNAL item OOSTACKPTR and returns its address; the item holds the address
// of the current method frame, which current_frame reads.
unsigned char* stack_item() {
  void* p = nullptr;
  CBL_REF_EXT_DATA("OOSTACKPTR", &p, 4, 0);
  return static_cast<unsigned char*>(p);
}
unsigned char* current_frame() { return bytes::get_pointer<unsigned char>(stack_item()); }

// A method's frame: OOSTACKPTR + 20 on entry, - 20 on exit.
struct Frame {
  unsigned char* at;
  // The run-time fills the callee's frame one kSize above the current one before the call
  // (ResolveFillsTheCalleesFrame checks this), so entering moves OOSTACKPTR onto it; a nested
  // invocation such as recallSelf then gets the next frame up.
  Frame() : at(current_frame() + OoFrame::kSize) { bytes::put_pointer(stack_item(), at); }
  // Restores OOSTACKPTR on every return, so after any number of sends current_frame is back where
  // it was, as the test after the sends checks.
  ~Frame() { bytes::put_pointer(stack_item(), at - OoFrame::kSize); }
  // The frame records the address of the target object's data, so each method reaches its own
  // object's MemoData through it.
  MemoData* data() const { return reinterpret_cast<MemoData*>(OoFrame::at(at)->object_data()); }
  uint32_t target() const { return OoFrame::at(at)->target(); }
};

// Written by MEMO_REMEMBER so a test can check that the callee's frame named the object the
// message was sent to.
uint32_t seen_target = 0;
// The 8-byte cache passed to oopsresolveself; after the first self invocation the test reads the
// found entry at offset 4.
unsigned char recall_cache[8];

}  // namespace

// Instance initialisation, registered through set_init_entry: it marks the first 4 bytes of each
// new object's data, which MEMO_MARK later copies out.
CBL_ENTRY int32_t MEMO_INIT() {
  Frame f;
  std::memcpy(f.data()->init, "INIT", 4);
  return 0;
}
CBL_ENTRY int32_t MEMO_REMEMBER(void*, const int32_t* value) {
  Frame f;
  f.data()->value = *value;
  seen_target = f.target();
  return 0;
}
CBL_ENTRY int32_t MEMO_MARK(void*, char* mark) {
  Frame f;
  std::memcpy(mark, f.data()->init, 4);
  return 0;
}
// Returns the value as well as storing it, so a test can check the result of send itself.
CBL_ENTRY int32_t MEMO_RECALL(void*, int32_t* value) {
  Frame f;
  *value = f.data()->value;
  return f.data()->value;
}
// Invokes "recall" on its own object, as a class invokes its own methods.
CBL_ENTRY int32_t MEMO_RECALL_SELF(void*, int32_t* value) {
  Frame f;
  // The method name is space-terminated and in lower case while the class registers "RECALL", so
  // this also relies on case-free lookup; the entry comes back as a 32-bit number and is called
  // with RECALL's signature.
  int32_t entry = oopsresolveself("recall ", f.at, 1234, recall_cache);
  return reinterpret_cast<int32_t (*)(void*, int32_t*)>(static_cast<uintptr_t>(entry))(nullptr,
                                                                                     value);
}

// The class program: registers "Memo" under Base.
CBL_ENTRY int32_t MEMO() {
  oops(0);
  // A class handle can be had by name before the class is registered; the second argument differs
  // from the first only in case here.
  uint32_t memo = static_cast<uint32_t>(oopsgetclassobject("Memo ", "MEMO "));
  // The block is sized for four methods, matching the second count and the table below.
  unsigned char block[OoClassBlock::size_for(4)] = {};
  OoClassBlock* b = OoClassBlock::at(block);
  b->set_superclass(static_cast<uint32_t>(oopsgetclassobject("BASE ", "base ")));
  b->set_data_size(sizeof(MemoData));
  b->set_counts(0, 4);
  b->set_init_entry(reinterpret_cast<void*>(&MEMO_INIT));
  // Names are registered in mixed case while the tests send "Remember", "remember", "recallself"
  // and "mark", so lookup must ignore case.
  const std::pair<const char*, void*> methods[] = {
      {"REMEMBER", reinterpret_cast<void*>(&MEMO_REMEMBER)},
      {"RECALL", reinterpret_cast<void*>(&MEMO_RECALL)},
      {"recallSelf", reinterpret_cast<void*>(&MEMO_RECALL_SELF)},
      {"Mark", reinterpret_cast<void*>(&MEMO_MARK)}};
  for (size_t i = 0; i < 4; ++i) {
    b->method(i)->set_name(methods[i].first);
    b->method(i)->set_entry(methods[i].second);
  }
  // Preset to 9 so that a status never written shows; the class program returns the registration
  // status, while RegistrationStatuses shows 1, 2 and 3 for the refusals.
  uint8_t status = 9;
  oopsnewclass(&memo, block, &status);
  return status;
}

namespace {

// The first reference creates a zeroed 12-byte item; another reference in another case and without
// the trailing space gets the same address, and one asking a different size fails with 1 and a
// null pointer.
TEST(ExternalItems, OneItemPerNameWhateverTheCase) {
  void *a = nullptr, *b = nullptr, *c = reinterpret_cast<void*>(1);
  ASSERT_EQ(CBL_REF_EXT_DATA("SHARED-AREA ", &a, 12, 0), 0);
  EXPECT_EQ(std::memcmp(a, std::string(12, '\0').data(), 12), 0);
  std::memcpy(a, "hello", 5);
  ASSERT_EQ(CBL_REF_EXT_DATA("shared-area", &b, 12, 0), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CBL_REF_EXT_DATA("SHARED-AREA ", &c, 13, 0), 1) << "another size";
  EXPECT_EQ(c, nullptr);
}

// rts_oo_class finds a class in any case by running its class program (MEMO above); a name with no
// program gives 0, and oopsloadclass answers 1 for such a class.
TEST(ObjectRuntime, LoadsAClassThroughItsClassProgram) {
  uint32_t memo = rts_oo_class("memo");
  ASSERT_NE(memo, 0u);
  EXPECT_EQ(rts_oo_class("MEMO"), memo);
  EXPECT_EQ(rts_oo_class("NoSuchClassAnywhere"), 0u);
  EXPECT_EQ(oopsloadclass("OOKITBAG "), 1) << "a class without a program is not loaded";
  EXPECT_EQ(oopsloadclass("base "), 0);
}

// One block with no methods is reused: a class already registered gives 2, a handle the run-time
// never issued gives 1, and a superclass that has a handle but was never registered gives 3.
TEST(ObjectRuntime, RegistrationStatuses) {
  uint32_t memo = rts_oo_class("MEMO");
  unsigned char block[OoClassBlock::size_for(0)] = {};
  OoClassBlock::at(block)->set_superclass(rts_oo_base());
  uint8_t status = 0;
  oopsnewclass(&memo, block, &status);
  EXPECT_EQ(status, 2) << "registered already";
  uint32_t unknown = 999999;
  oopsnewclass(&unknown, block, &status);
  EXPECT_EQ(status, 1);
  uint32_t orphan = static_cast<uint32_t>(oopsgetclassobject("ORPHAN ", "ORPHAN "));
  OoClassBlock::at(block)->set_superclass(static_cast<uint32_t>(oopsgetclassobject("NOTYET ", "X ")));
  oopsnewclass(&orphan, block, &status);
  EXPECT_EQ(status, 3) << "superclass not registered";
}

TEST(ObjectRuntime, NewObjectsHaveTheirOwnInitialisedDataAndMethodsAnyCase) {
  uint32_t first = rts::oo::create("MEMO"), second = rts::oo::create("MEMO");
  ASSERT_TRUE(rts_oo_is_object(first));
  ASSERT_NE(first, second);
  unsigned char* before = current_frame();
  int32_t one = 1, two = 2, out = 0;
  rts::oo::send(first, "Remember", &one);
  EXPECT_EQ(seen_target, first) << "the callee's frame names its object";
  rts::oo::send(second, "remember", &two);
  EXPECT_EQ(rts::oo::send(first, "RECALL", &out), 1);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(rts::oo::send(second, "recallself", &out), 2);
  EXPECT_EQ(current_frame(), before) << "every frame was closed";
  // The cache of the self invocation holds the entry it found.
  EXPECT_EQ(bytes::get_pointer(recall_cache + 4), reinterpret_cast<void*>(&MEMO_RECALL));
  int32_t result = 0;
  // A method name the class lacks gives -2; an object that no longer exists gives -1, as below.
  EXPECT_EQ(rts_oo_invoke(first, "forget", 0, nullptr, &result), -2);

  uint32_t kept = first;
  // finalize takes the handle's own variable as argument and clears it to 0, after which the old
  // handle names no object.
  rts::oo::send(first, "finalize", &first);
  EXPECT_EQ(first, 0u);
  EXPECT_FALSE(rts_oo_is_object(kept));
  EXPECT_EQ(rts_oo_invoke(kept, "recall", 1, nullptr, &result), -1);
  // Sent to the class object rather than the instance, finalize still ends the object passed and
  // clears its handle.
  rts::oo::send(rts_oo_class("MEMO"), "finalize", &second);
  EXPECT_EQ(second, 0u);
}

TEST(ObjectRuntime, InstanceInitialisationRanOnTheNewObject) {
  uint32_t object = rts::oo::create("MEMO");
  char mark[4] = {};
  rts::oo::send(object, "mark", mark);
  EXPECT_EQ(std::string(mark, 4), "INIT");
  int32_t out = -1;
  // Only the first 4 bytes are set by initialisation, so value reads 0 and RECALL returns it.
  EXPECT_EQ(rts::oo::send(object, "recall", &out), 0) << "the rest of the data is x\"00\"";
  rts::oo::send(object, "finalize", &object);
}

// oopsresolve finds the entry for lookup number 7 and fills the next frame above the current one
// without calling it, so the frame holds the target, the lookup number and the data address.
TEST(ObjectRuntime, ResolveFillsTheCalleesFrame) {
  uint32_t object = rts::oo::create("MEMO");
  unsigned char cache[8] = {};
  int32_t entry = oopsresolve("Remember ", &object, 7, cache);
  EXPECT_EQ(static_cast<uintptr_t>(entry), reinterpret_cast<uintptr_t>(&MEMO_REMEMBER));
  const OoFrame* next = OoFrame::at(current_frame() + OoFrame::kSize);
  EXPECT_EQ(next->target(), object);
  EXPECT_EQ(next->lookup_number(), 7u);
  EXPECT_NE(next->object_data(), nullptr);
  rts::oo::send(object, "finalize", &object);
}

}  // namespace
