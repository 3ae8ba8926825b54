// The 39 file-operation methods and the FCD methods, against the recording TABRELAY.
#include <gtest/gtest.h>

#include "folio_object.h"
#include "recording_handler.h"

namespace {

// Each test starts with a fresh recorder and one object opened with ABRE against the recording
// TABRELAY. Its key block is then given three keys whose component lengths are 0x11, 0x22 and
// 0x33.
class FolioboxOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder::reset();
    // The recorder answers "00" to any operation without a scripted status, so this open succeeds.
    ASSERT_EQ(object.open("ABRE", "@h@1@u@p@d@t"), "00");
    // The object's own key block: writes through this pointer change what its key methods read.
    block = object.key_block();
    // Three keys: the component definitions follow at 14 + 3 x 16 = 62, 72 and 82.
    bytes::put_be16(block + 6, 3);
    bytes::put_be32(block + 62 + 6, 0x0011);
    bytes::put_be32(block + 72 + 6, 0x0022);
    bytes::put_be32(block + 82 + 6, 0x0033);
  }
  // Valid only after a recorded call, which SetUp's ABRE guarantees.
  const recorder::HandlerCall& last() { return recorder::handler_calls().back(); }

  FolioObject object;
  unsigned char* block = nullptr;
};

// How a method treats its key argument. NoKey methods get none (run receives -1). KeyId sets the
// key number at FCD offset 52. KeyLength also sets the component length at 54. Ignored takes the
// argument but leaves both fields.
enum Key { NoKey, KeyId, KeyLength, Ignored };
struct Operation {
  const char* method;
  uint8_t code;
  Key key;
};
// Each method with the second code byte it must send after 0xFA.
const Operation kOperations[] = {
    {"ReadPosition", 0xF1, NoKey},         {"ReadRandom", 0xF6, KeyId},
    {"ReadRandomNoLock", 0x8E, KeyId},     {"ReadRandomLock", 0xDA, KeyId},
    {"ReadRandomKeptLock", 0xDB, KeyId},   {"ReadPrevious", 0xF9, NoKey},
    {"ReadPreviousLock", 0xDE, NoKey},     {"ReadPreviousNoLock", 0x8C, NoKey},
    {"ReadPreviousKeptLock", 0xDF, NoKey}, {"ReadSeq", 0xF5, NoKey},
    {"ReadSeqLock", 0xD8, NoKey},          {"ReadSeqNoLock", 0x8D, NoKey},
    {"ReadSeqKeptLock", 0xD9, NoKey},      {"ReadDirect", 0xC9, NoKey},
    {"ReadDirectLock", 0xD6, NoKey},       {"ReadDirectNoLock", 0x8F, NoKey},
    {"ReadDirectKeptLock", 0xD7, NoKey},   {"WriteBefore", 0xE1, NoKey},
    {"WriteAfter", 0xE2, NoKey},           {"WriteAfterTab", 0xE4, NoKey},
    {"WriteBeforeTab", 0xE3, NoKey},       {"WriteBeforePage", 0xE5, NoKey},
    {"WriteAfterPage", 0xE6, NoKey},       {"WriteRecord", 0xF3, NoKey},
    {"RewriteRecord", 0xF4, NoKey},        {"CloseFile", 0x80, NoKey},
    {"CloseLock", 0x81, NoKey},            {"CloseNoRewind", 0x82, NoKey},
    {"CloseReelUnit", 0x84, NoKey},        {"CloseReelUnitForRemoval", 0x85, NoKey},
    {"CloseReelUnitNoRewind", 0x86, NoKey}, {"StartEqualPrimeKey", 0xE8, KeyLength},
    {"StartEqualKey", 0xE9, KeyLength},    {"StartNLKey", 0xEB, KeyLength},
    {"StartGRKey", 0xEA, KeyLength},       {"StartLKey", 0xEB, KeyLength},
    {"StartNGKey", 0xFF, KeyLength},       {"Rollbackall", 0xDD, Ignored},
    {"Commitall", 0xDC, NoKey},
};
// The table must cover all 39 methods.
static_assert(std::size(kOperations) == 39);

TEST_F(FolioboxOperations, EachMethodSendsItsByteRecordAndKeyAndReturnsTheStatus) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.method);
    unsigned char record[16];
    // A status of '9' plus the method's own code byte, so a status returned for another operation
    // would not match.
    const char status[2] = {'9', static_cast<char>(op.code)};  // a status of its own
    recorder::answer_status(op.code, status);
    // The key fields as an earlier call left them: key id 7, key length 9.
    auto fcd = object.fcd();
    bytes::put_be16(fcd.data() + 52, 7);
    bytes::put_be16(fcd.data() + 54, 9);
    object.set_fcd(fcd);

    // Key argument 2 selects the third key, whose component length is 0x33.
    EXPECT_EQ(object.run(op.method, record, op.key == NoKey ? -1 : 2), std::string(status, 2));
    EXPECT_EQ(last().code, (std::array<unsigned char, 2>{0xFA, op.code}));
    // FCD offset 56 must carry the address of the caller's record area.
    EXPECT_EQ(bytes::get_pointer<unsigned char>(last().fcd.data() + 56), record);
    uint16_t key_id = bytes::get_be16(last().fcd.data() + 52);
    uint16_t key_length = bytes::get_be16(last().fcd.data() + 54);
    EXPECT_EQ(key_id, op.key == KeyId || op.key == KeyLength ? 2 : 7);
    EXPECT_EQ(key_length, op.key == KeyLength ? 0x33 : 9);
  }
}

// Keys 0 to 2 map to the definitions at 62, 72 and 82. Key 3 equals the key count and must yield a
// null pointer.
TEST_F(FolioboxOperations, PopulaKeyCompPointsAtTheComponentOfTheKey) {
  unsigned char pointer[4];
  struct Case { uint16_t key; long offset; } cases[] = {{0, 62}, {1, 72}, {2, 82}, {3, -1}};
  for (const Case& c : cases) {
    unsigned char key[2];
    bytes::put_be16(key, c.key);
    rts::oo::send(object.ref, "PopulaKeyComp", key, pointer);
    EXPECT_EQ(bytes::get_pointer<unsigned char>(pointer), c.offset < 0 ? nullptr : block + c.offset)
        << "key " << c.key;
  }
}

// 70000 is 0x11170, and its low 16 bits 0x1170 are 4464: the length is truncated, not clamped.
TEST_F(FolioboxOperations, PopKeyLenTakesTheLow16BitsOfTheComponentLength) {
  bytes::put_be32(block + 72 + 6, 70000);
  unsigned char key[2];
  bytes::put_be16(key, 1);
  rts::oo::send(object.ref, "PopKeyLen", key);
  EXPECT_EQ(bytes::get_be16(object.fcd().data() + 54), 4464);
  EXPECT_EQ(bytes::get_be16(object.fcd().data() + 52), 1);
}

// Key 3 of 3 must not read the planted 0x4444. The key id is still set to 3, while the length
// becomes 0.
TEST_F(FolioboxOperations, AKeyNumberNotBelowTheKeyCountReadsNothingOfTheBlock) {
  // Key 3 of 3 keys: its component would be the fourth definition, which the block lacks.
  bytes::put_be32(block + 92 + 6, 0x4444);
  unsigned char record[16];
  object.run("StartEqualKey", record, 3);
  EXPECT_EQ(bytes::get_be16(last().fcd.data() + 54), 0);
  EXPECT_EQ(bytes::get_be16(last().fcd.data() + 52), 3);
  // A key count too large for the block gives no component either.
  bytes::put_be16(block + 6, 60000);
  object.run("StartEqualKey", record, 59999);
  EXPECT_EQ(bytes::get_be16(last().fcd.data() + 54), 0);
}

// StartEqualKey on key 0 leaves length 0x11. ReadRandom, a KeyId method, then changes only the id
// to 2.
TEST_F(FolioboxOperations, RandomReadKeepsTheKeyLengthTheLastStartLeft) {
  unsigned char record[16];
  object.run("StartEqualKey", record, 0);
  object.run("ReadRandom", record, 2);
  EXPECT_EQ(bytes::get_be16(last().fcd.data() + 52), 2);
  EXPECT_EQ(bytes::get_be16(last().fcd.data() + 54), 0x11);
}

// SetFcd copies the other FCD's bytes, including the name pointer at offset 60, yet the handler
// still receives this object's FCD address.
TEST_F(FolioboxOperations, SetFcdWithAnotherObjectsFcdPointsAtItsNameAndKeyBlock) {
  FolioObject other;
  ASSERT_EQ(other.open("ABRE", "@h@1@u@p@d@other"), "00");
  object.set_fcd(other.fcd());
  EXPECT_EQ(object.fcd(), other.fcd());
  unsigned char record[16];
  object.run("ReadSeq", record);
  EXPECT_EQ(std::string(bytes::get_pointer<const char>(last().fcd.data() + 60), 16),
            "@h@1@u@p@d@other");
  // Still sent in this object's own FCD (the first call, from SetUp), not the other's.
  EXPECT_EQ(last().fcd_address, recorder::handler_calls()[0].fcd_address);
  EXPECT_NE(last().fcd_address, recorder::handler_calls()[2].fcd_address);
}

// The low four bits of '4' (0x34) give 4, those of '8' give 8, and those of '0' give 0, all stored
// at FCD offset 6.
TEST_F(FolioboxOperations, AcessoTakesTheDigitsLowFourBits) {
  for (auto [digit, mode] : {std::pair{'4', 4}, {'8', 8}, {'0', 0}}) {
    const char d[1] = {digit};
    rts::oo::send(object.ref, "Acesso", d);
    EXPECT_EQ(object.fcd()[6], mode) << digit;
  }
}

// The recorder pads the scripted text to 1024 spaces or 64000 NULs and returns the scripted
// result, which the methods hand back. Limpo is expected to return the same 4.
TEST_F(FolioboxOperations, RetErroAndRetCmdHandBackTheServiceEntriesTextsAndResult) {
  recorder::service_answer("Registro bloqueado", 9);
  std::string message(1024, '?');
  EXPECT_EQ(rts::oo::send(object.ref, "RetErro", message.data()), 9);
  EXPECT_EQ(message, "Registro bloqueado" + std::string(1024 - 18, ' '));
  recorder::service_answer("SELECT 1", 4);
  std::string command(64000, '?');
  EXPECT_EQ(rts::oo::send(object.ref, "RetCmd", command.data()), 4);
  EXPECT_EQ(command, "SELECT 1" + std::string(64000 - 8, '\0'));
  EXPECT_EQ(rts::oo::send(object.ref, "Limpo"), 4);
}

}  // namespace
