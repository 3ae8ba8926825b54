// The class as such (registration, NEW, FINALIZE, ExtfhInit, CallExtfh, RETURN-CODE) and
// opening a file (ABRE, GETFILEINFO, OPENFILE, NAMEWARP), against the recording TABRELAY.
#include <gtest/gtest.h>

#include <cstdio>

#include "class_storage.h"
#include "folio_object.h"
#include "recording_handler.h"

// Declared so the test can call the class's entry point directly a second time, after NEW has
// already registered the class.
extern "C" int32_t FOLIOBOX();

namespace {

// Each test resets the recorder first, so calls() holds only the handler calls that test made, in
// order.
class FolioboxClass : public ::testing::Test {
 protected:
  void SetUp() override { recorder::reset(); }
  const std::vector<recorder::HandlerCall>& calls() { return recorder::handler_calls(); }
};

TEST_F(FolioboxClass, SecondRegistrationCallReturnsAtOnce) {
  FolioObject object;  // the first NEW registers the class and fills the NEW site's cache
  uint32_t handle = rts_oo_class("FOLIOBOX");
  const auto& cache = foliobox::site(foliobox::Site::NewInSuper).cache;
  // The word at offset 4 of the NEW site's cache is non-zero only once the first NEW has filled
  // it. The test checks that a second FOLIOBOX() call leaves it non-zero and keeps the same class
  // handle.
  ASSERT_NE(bytes::get_native<uint32_t>(cache + 4), 0u);
  FOLIOBOX();
  EXPECT_NE(bytes::get_native<uint32_t>(cache + 4), 0u) << "the caches were cleared again";
  EXPECT_EQ(rts_oo_class("FOLIOBOX"), handle);
}

TEST_F(FolioboxClass, EachEntryCarriesTheMethodOfItsNumber) {
  // Entry FOLIOBOX_nnn is the nnn-th method: the two factory methods, then the instance
  // methods; a method is found by its name in any case.
  const char* const kFactory[] = {"NEW", "FINALIZE"};
  const char* const kInstance[] = {
      "ExtfhInit", "ABRE", "GETFILEINFO", "OPENFILE", "CallExtfh", "ReadPosition",
      "ReadRandom", "ReadRandomNoLock", "ReadRandomLock", "ReadRandomKeptLock",
      "ReadPrevious", "ReadPreviousLock", "ReadPreviousNoLock", "ReadPreviousKeptLock",
      "ReadSeq", "ReadSeqLock", "ReadSeqNoLock", "ReadSeqKeptLock", "ReadDirect",
      "ReadDirectLock", "ReadDirectNoLock", "ReadDirectKeptLock", "WriteBefore", "WriteAfter",
      "WriteAfterTab", "WriteBeforeTab", "WriteBeforePage", "WriteAfterPage", "WriteRecord",
      "RewriteRecord", "CloseFile", "CloseLock", "CloseNoRewind", "CloseReelUnit",
      "CloseReelUnitForRemoval", "CloseReelUnitNoRewind", "StartEqualPrimeKey",
      "StartEqualKey", "StartNLKey", "StartGRKey", "StartLKey", "StartNGKey", "Rollbackall",
      "Commitall", "Acesso", "PopulaKeyComp", "PopKeyLen", "SetFCD", "GetFCD", "RetErro",
      "RetCmd", "Limpo"};
  // Two factory methods and 52 instance methods: the assertion keeps the lists in step with the
  // loop bound of 54.
  static_assert(std::size(kFactory) + std::size(kInstance) == 54);
  FolioObject object;
  uint32_t cls = rts_oo_class("FOLIOBOX");
  for (size_t number = 1; number <= 54; ++number) {
    bool factory = number <= std::size(kFactory);
    // Numbers 1 and 2 pick factory methods and the rest instance methods. For example, number 3
    // gives kInstance[0], "ExtfhInit", checked against entry FOLIOBOX_003.
    const char* name = factory ? kFactory[number - 1] : kInstance[number - 1 - std::size(kFactory)];
    char entry[16];
    std::snprintf(entry, sizeof entry, "FOLIOBOX_%03zu", number);
    unsigned char cache[8] = {};
    // Factory names resolve against the class handle and instance names against the object. Each
    // resolution gets a fresh zeroed cache, so none reuses an earlier result.
    void* found = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(
        oopsresolve(name, factory ? &cls : &object.ref, 0, cache))));
    EXPECT_EQ(found, rts_locate(entry, 12)) << entry << " " << name;
  }
}

TEST_F(FolioboxClass, NewObjectHasAnInitialFcdAndOperationCode) {
  FolioObject object;
  std::array<unsigned char, 100> expected{};
  // A new object's FCD is all zeros except byte 5, which is 0xFF. CallExtfh then sends operation
  // code 00 00 with exactly that FCD.
  expected[5] = 0xFF;
  EXPECT_EQ(object.fcd(), expected);
  rts::oo::send(object.ref, "CallExtfh");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].code, (std::array<unsigned char, 2>{0x00, 0x00}));
  EXPECT_EQ(calls()[0].fcd, expected);

  // The reserved area ahead of the operation code and the assigned name holds spaces.
  object.open("GETFILEINFO", "CLIENTES");
  const auto* name = bytes::get_pointer<const char>(object.fcd().data() + 60);
  // The string covers the 1008 bytes starting 1010 bytes before the assigned name and stopping two
  // bytes short of it.
  EXPECT_EQ(std::string(name - 1010, 1008), std::string(1008, ' '));
}

TEST_F(FolioboxClass, ExtfhInitOnAnOpenedObjectClearsTheFcdWithoutTellingTheHandler) {
  FolioObject object;
  ASSERT_EQ(object.open("ABRE", "@h@1@u@p@d@t"), "00");
  size_t sent = calls().size();
  rts::oo::send(object.ref, "ExtfhInit");
  // ExtfhInit makes no handler call, yet it resets the FCD to the new-object state.
  EXPECT_EQ(calls().size(), sent);
  std::array<unsigned char, 100> expected{};
  expected[5] = 0xFF;
  EXPECT_EQ(object.fcd(), expected);

  // Until GETFILEINFO runs again, requests carry operation byte x"00" and no file name.
  unsigned char record[8];
  object.run("ReadSeq", record);
  // With the FCD cleared, ReadSeq goes out as 00 F5, and the name pointer at offset 60 is zero.
  EXPECT_EQ(calls().back().code, (std::array<unsigned char, 2>{0x00, 0xF5}));
  EXPECT_EQ(bytes::get_native<uint32_t>(calls().back().fcd.data() + 60), 0u);
}

TEST_F(FolioboxClass, FinalizeSendsNothingToTheHandler) {
  FolioObject object;
  ASSERT_EQ(object.open("ABRE", "@h@1@u@p@d@t"), "00");
  size_t sent = calls().size();
  uint32_t ref = object.ref;
  // Finalize clears object.ref, so FolioObject's destructor, which checks ref, does not finalize a
  // second time.
  rts::oo::send(rts_oo_class("FOLIOBOX"), "finalize", &object.ref);
  EXPECT_EQ(calls().size(), sent);
  EXPECT_EQ(object.ref, 0u);
  EXPECT_FALSE(rts_oo_is_object(ref));
}

TEST_F(FolioboxClass, MethodsWithoutACallReturnTheLastReturnCodeOfAnyObject) {
  FolioObject first, second;
  recorder::answer_result(77);
  unsigned char record[8];
  char status[2];
  EXPECT_EQ(rts::oo::send(first.ref, "ReadSeq", record, status), 77);
  recorder::answer_result(5);
  // The recorder was set to answer 5, but these methods reach no handler. Each returns 77, the
  // code left by the first object's ReadSeq.
  EXPECT_EQ(rts::oo::send(second.ref, "Limpo"), 77);
  EXPECT_EQ(rts::oo::send(second.ref, "Acesso", "4"), 77);
  EXPECT_EQ(rts::oo::send(first.ref, "GetFCD", std::array<char, 100>{}.data()), 77);
}

TEST_F(FolioboxClass, CallExtfhSendsWhatTheLastMethodLeft) {
  FolioObject object;
  ASSERT_EQ(object.open("ABRE", "@h@1@u@p@d@t"), "00");
  unsigned char record[8];
  object.run("ReadRandom", record, 1);
  rts::oo::send(object.ref, "CallExtfh");
  ASSERT_GE(calls().size(), 2u);
  const auto& last = calls().back();
  // The repeated request matches ReadRandom's in operation code, FCD contents and FCD address.
  EXPECT_EQ(last.code, calls()[calls().size() - 2].code);
  EXPECT_EQ(last.fcd, calls()[calls().size() - 2].fcd);
  EXPECT_EQ(last.fcd_address, calls()[calls().size() - 2].fcd_address);
}

// ---------------------------------------------------------------------------------------
// Opening

TEST_F(FolioboxClass, AbreStopsAfterAFileInformationStatusOtherThan00) {
  // Only the file-information operation 0x06 is answered with status 35.
  recorder::answer_status(0x06, "35");
  FolioObject object;
  EXPECT_EQ(object.open("ABRE", "CLIENTES"), "35");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].code, (std::array<unsigned char, 2>{0x00, 0x06}));
  // ABRE sends just the file-information request. FCD bytes 11 and 12 carry the name length as
  // big-endian 16 bits: 8 for "CLIENTES".
  EXPECT_EQ(bytes::get_be16(calls()[0].fcd.data() + 11), 8);
}

TEST_F(FolioboxClass, GetFileInfoThenOpenFileAlwaysSendsTheOpen) {
  recorder::answer_status(0x06, "35");
  FolioObject object;
  EXPECT_EQ(object.open("GETFILEINFO", "CLIENTES"), "35");
  // OPENFILE sends its FA 02 request even after GETFILEINFO failed. The recorder answers only 0x06
  // with 35, so this returns 00.
  EXPECT_EQ(object.open("OPENFILE", "CLIENTES"), "00");
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[1].code, (std::array<unsigned char, 2>{0xFA, 0x02}));
}

TEST_F(FolioboxClass, OpenParameterRecordSetsModesAndTheOpenByte) {
  struct Case {
    char access;
    const char* lock;
    uint8_t open_byte;
    uint8_t access_mode, lock_mode;
  } cases[] = {
      {'4', "002", 0x02, 4, 2},
      {'8', "300", 0x00, 8, 44},
      {' ', "000", '2', 0, 0},  // the character "2" is sent as it is: x"32", no OPEN
  };
  // Each case pairs the open parameters with the access byte (FCD 6) and lock byte (FCD 24) that
  // the open request carries. The open byte goes out unchanged as the second code byte.
  for (const Case& c : cases) {
    recorder::reset();
    FolioObject object;
    object.open("ABRE", "@h@1@u@p@d@t", c.access, c.lock, c.open_byte);
    // ABRE makes two calls: the file-information request, then the open.
    ASSERT_EQ(calls().size(), 2u);
    const auto& open = calls()[1];
    EXPECT_EQ(open.code, (std::array<unsigned char, 2>{0xFA, c.open_byte})) << c.lock;
    EXPECT_EQ(open.fcd[6], c.access_mode) << c.lock;
    EXPECT_EQ(open.fcd[24], c.lock_mode) << c.lock;
    EXPECT_EQ(open.fcd[7], 0x80) << "open mode before the OPEN";
  }
}

TEST_F(FolioboxClass, GetFileInfoNamesTheFileThroughNamewarp) {
  // The second name is "@", 58 letters and "X", which fills all 60 bytes of ABRE's file-name
  // field.
  const std::string names[] = {"@127.0.0.1@3306@user@secret@db@customers",
                               "@" + std::string(58, 'n') + "X"};  // all 60 characters
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    recorder::reset();
    FolioObject object;
    EXPECT_EQ(object.open("GETFILEINFO", name, '4', "000", 0x02, "123"), "00");
    ASSERT_EQ(recorder::namewarp_calls().size(), 1u);
    const auto& warp = recorder::namewarp_calls()[0];
    EXPECT_EQ(warp.length_in, 256u);
    // NAMEWARP receives length 256, with the name padded with spaces to 256 bytes, and flag 0.
    EXPECT_EQ(warp.buffer, name + std::string(256 - name.size(), ' '));
    EXPECT_EQ(warp.flag, 0x00);

    auto fcd = object.fcd();
    EXPECT_EQ(bytes::get_be16(fcd.data() + 11), name.size());
    const auto* assigned = bytes::get_pointer<const char>(fcd.data() + 60);
    EXPECT_EQ(std::string(assigned, 64), name + std::string(64 - name.size(), ' '));
    // The flags "123" from the parameter record arrive as the single byte 123 at FCD offset 92.
    EXPECT_EQ(fcd[92], 123);
    // The pointer at offset 64, the key block, lies 166 bytes (64 + 2 + 100) past the start of the
    // 64-byte assigned name.
    EXPECT_EQ(bytes::get_pointer<const char>(fcd.data() + 64), assigned + 64 + 2 + 100);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].code, (std::array<unsigned char, 2>{0x00, 0x06}));

    // Not opened yet: a file operation goes out after x"00", the first byte GETFILEINFO left.
    unsigned char record[8];
    object.run("ReadSeq", record);
    // The code still starts with x"00", because GETFILEINFO alone never opened the file.
    EXPECT_EQ(calls().back().code, (std::array<unsigned char, 2>{0x00, 0xF5}));
  }
}

TEST_F(FolioboxClass, NameLongerThanTheAssignedNameIsRefusedBeforeAnyRequest) {
  FolioObject object;
  // The recorder's NAMEWARP reports 65, one more than the 64-byte assigned area. ABRE answers 30,
  // makes no handler call, and leaves the name pointer and length zero.
  recorder::namewarp_length(65);
  EXPECT_EQ(object.open("ABRE", "@h@1@u@p@d@customers"), "30");
  EXPECT_TRUE(calls().empty());
  auto fcd = object.fcd();
  EXPECT_EQ(bytes::get_native<uint32_t>(fcd.data() + 60), 0u);
  EXPECT_EQ(bytes::get_be16(fcd.data() + 11), 0);
  // An OPENFILE after the refusal carries no file name, so it can reach no table.
  object.open("OPENFILE", "");
  // The one request from OPENFILE carries a null name pointer.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(bytes::get_native<uint32_t>(calls()[0].fcd.data() + 60), 0u);

  recorder::reset();
  // A length of exactly 64 fits: ABRE answers 00, and the FCD records 64.
  recorder::namewarp_length(64);
  EXPECT_EQ(object.open("ABRE", "@h@1@u@p@d@customers"), "00");
  EXPECT_EQ(bytes::get_be16(object.fcd().data() + 11), 64);
}

}  // namespace
