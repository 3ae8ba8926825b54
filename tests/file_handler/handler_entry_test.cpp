// The handler entry's decision: which calls are passed on to FHREDIR and which are its own,
// with the status and message each leaves.
#include <gtest/gtest.h>

#include <string>

#include "rts_testing.h"
#include "tabrelay_file.h"
#include "tabrelay_state.h"
#include "work_folder.h"

namespace {

using tabrelay::kOwnershipMark;

// Expected message after every passed-on case; the escape is a single byte, so the comparison is
// byte for byte.
const std::string kNotImplemented = "N\xE3o implementado.";
// A MySQL file name whose server refuses at once (nothing listens on port 1).
const std::string kRefusedName = "@127.0.0.1@1@u@p@d@t";

// Null keeps the refused MySQL name but clears the FCD's name address after construction, Mysql
// uses kRefusedName, and Plain uses "dados.dat".
enum class NameKind { Null, Mysql, Plain };

// One row of the decision table: first_byte goes into operation[0], and second_byte is the code
// passed to call(), expected again as code[1] of a forwarded call.
struct DecisionCase {
  const char* label;
  NameKind name;
  bool marked;
  uint8_t first_byte;
  uint8_t second_byte;
  // Chooses which set of assertions applies; status and message are checked in both branches.
  bool passed_on;
  std::string status;
  std::string message;
};

// Makes gtest print only the label when a case fails, instead of the struct's raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.label; }

class HandlerDecision : public ::testing::TestWithParam<DecisionCase> {
 protected:
  WorkFolder folder;
};

TEST_P(HandlerDecision, PassesOnOrKeeps) {
  const DecisionCase& c = GetParam();
  TabrelayFile file(c.name == NameKind::Plain ? "dados.dat" : kRefusedName, 10);
  if (c.name == NameKind::Null) file.fcd().set_name_address(nullptr);
  // Marked and unmarked rows differ only in this ownership field, set before the call.
  if (c.marked) file.fcd().set_ownership(kOwnershipMark);
  file.operation[0] = c.first_byte;
  FhredirRecording recording;

  // The return value is checked only for forwarded calls, where it must be FHREDIR's 0.
  const int32_t result = file.call(c.second_byte);

  const auto calls = recording.calls();
  if (c.passed_on) {
    // A forwarded call must reach FHREDIR exactly once, with the same operation and FCD bytes the
    // handler received.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, file.operation);
    EXPECT_EQ(calls[0].fcd, file.fcd_bytes);
    EXPECT_EQ(calls[0].code[1], c.second_byte);
    EXPECT_EQ(result, 0);  // FHREDIR's result
    // Forwarding leaves the ownership field as it was set: the mark, or 0.
    EXPECT_EQ(file.fcd().ownership(), c.marked ? kOwnershipMark : 0);
  } else {
    EXPECT_TRUE(calls.empty());
    // A call the handler keeps leaves the FCD carrying the mark, whether it was marked before
    // (MarkedReadNotOpen) or not (MysqlNameOpen).
    EXPECT_EQ(file.fcd().ownership(), kOwnershipMark);
  }
  // Even among forwarded rows the status differs (35, 47, 00), while the message is the same for
  // all of them.
  EXPECT_EQ(file.status(), c.status);
  EXPECT_EQ(tabrelay_message(), c.message);
}

// Two characters: '9' followed by the binary byte 27, the status every kept open in this table
// ends with.
const std::string k9027 = std::string("9") + char(27);

// In these rows, marked calls are kept unless the name is null or the second byte is 0xDC or 0xDD;
// kept calls on an unopened file give 47. The name generator uses each label as the test name, so
// labels must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerDecision,
    ::testing::Values(
        DecisionCase{"NullNameOpen", NameKind::Null, false, 0xFA, 0x00, true, "35", kNotImplemented},
        DecisionCase{"NullNameMarkedClose", NameKind::Null, true, 0xFA, 0x80, true, "47", kNotImplemented},
        DecisionCase{"NullNameMarkedRead", NameKind::Null, true, 0xFA, 0xF5, true, "47", kNotImplemented},
        DecisionCase{"MysqlNameInfoRequest", NameKind::Mysql, false, 0x00, 0x06, true, "00", kNotImplemented},
        DecisionCase{"MysqlNameClose", NameKind::Mysql, false, 0xFA, 0x80, true, "47", kNotImplemented},
        DecisionCase{"MysqlNameRead", NameKind::Mysql, false, 0xFA, 0xF6, true, "47", kNotImplemented},
        DecisionCase{"MysqlNameCommit", NameKind::Mysql, false, 0xFA, 0xDC, true, "00", kNotImplemented},
        DecisionCase{"MarkedCommit", NameKind::Mysql, true, 0xFA, 0xDC, true, "00", kNotImplemented},
        DecisionCase{"MarkedRollback", NameKind::Plain, true, 0xFA, 0xDD, true, "00", kNotImplemented},
        DecisionCase{"PlainNameOpen", NameKind::Plain, false, 0xFA, 0x02, true, "35", kNotImplemented},
        DecisionCase{"MysqlNameOpen", NameKind::Mysql, false, 0xFA, 0x00, false, k9027, "Device not available"},
        DecisionCase{"MysqlNameOpenFirstByteZero", NameKind::Mysql, false, 0x00, 0x08, false, k9027, "Device not available"},
        DecisionCase{"MarkedPlainNameOpen", NameKind::Plain, true, 0xFA, 0x01, false, k9027, "Device not available"},
        DecisionCase{"MarkedReadNotOpen", NameKind::Mysql, true, 0xFA, 0xF5, false, "47", "Arquivo n\xE3o aberto"},
        DecisionCase{"MarkedCloseNotOpen", NameKind::Plain, true, 0x00, 0x83, false, "47", "Arquivo n\xE3o aberto"},
        DecisionCase{"MarkedUnknownNotOpen", NameKind::Mysql, true, 0x00, 0x06, false, "47", "Arquivo n\xE3o aberto"},
        DecisionCase{"MarkedWriteNotOpen", NameKind::Mysql, true, 0xFA, 0xE3, false, "47", "Arquivo n\xE3o aberto"}),
    [](const auto& info) { return std::string(info.param.label); });

// An unmarked, plain-named FCD's forwarded call resets the extra texts to different fillers: the
// where text to NULs, the order text to spaces.
TEST(HandlerEntry, PassedOnCallOfAForeignFcdClearsTheExtraTexts) {
  WorkFolder folder;
  // Both texts fill their whole areas (2048 and 1024 bytes), so any character left behind would
  // show.
  std::string where(2048, 'w'), order(1024, 'o');
  rts::call("MontaWhere", where.data());
  rts::call("MontaOrder", order.data());
  TabrelayFile file("dados.dat", 10);
  file.call(0x06);
  const auto& s = tabrelay::state();
  EXPECT_EQ(std::string(s.extra_where, 2048), std::string(2048, '\0'));
  EXPECT_EQ(std::string(s.extra_order, 1024), std::string(1024, ' '));
}

// Same 0x06 call as above, but with a null name address both texts survive unchanged.
TEST(HandlerEntry, NullNameKeepsTheExtraTexts) {
  WorkFolder folder;
  std::string where(2048, 'w'), order(1024, 'o');
  rts::call("MontaWhere", where.data());
  rts::call("MontaOrder", order.data());
  TabrelayFile file;
  file.fcd().set_name_address(nullptr);
  file.call(0x06);
  const auto& s = tabrelay::state();
  EXPECT_EQ(std::string(s.extra_where, 2048), where);
  EXPECT_EQ(std::string(s.extra_order, 1024), order);
}

// IgualaCmp reads a one-byte mask by address; the next handler call drops it back to 0 on return,
// even though that call is forwarded.
TEST(HandlerEntry, ReturnDropsTheEqualColumnMask) {
  WorkFolder folder;
  const uint8_t mask = 0x05;
  rts::call("IgualaCmp", &mask);
  EXPECT_EQ(tabrelay::state().equal_mask, 0x05);
  TabrelayFile file("dados.dat", 10);
  file.call(0x06);
  EXPECT_EQ(tabrelay::state().equal_mask, 0);
}

// GetLstMsgErr fills the whole area: the 17-character message, then 2031 spaces and no NUL.
TEST(HandlerEntry, GetLstMsgErrAfterAPassedOnCall) {
  TabrelayFile file("dados.dat", 10);
  file.call(0x06);
  std::string area(2048, 'x');
  rts::call("GetLstMsgErr", area.data());
  EXPECT_EQ(area, kNotImplemented + std::string(2048 - kNotImplemented.size(), ' '));
}

}  // namespace

namespace {

// Every entry called with its parameters left out (null addresses) does nothing and returns
// 0; the process goes on.
struct LeftOutCase {
  // Entry name and how many parameters it is called with, all as null addresses.
  const char* entry;
  size_t parameters;
};

class EntryWithoutParameters : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(EntryWithoutParameters, DoesNothingAndReturnsZero) {
  WorkFolder folder;
  FhredirRecording recording;
  // Four zero addresses cover the largest count in the list, MysqlQuery's 3.
  const uintptr_t none[4] = {0, 0, 0, 0};
  const std::string message_before(tabrelay::state().message, tabrelay::kMessageWidth);
  // Beyond the 0 result, the message area must be unchanged across its full width, nothing
  // forwarded, and the folder's log empty.
  EXPECT_EQ(rts_call(GetParam().entry, static_cast<size_t>(-1), GetParam().parameters, none), 0);
  EXPECT_EQ(std::string(tabrelay::state().message, tabrelay::kMessageWidth), message_before);
  EXPECT_TRUE(recording.calls().empty());
  EXPECT_EQ(folder.read(), "");
}

// Twelve entries, each with the parameter count it takes.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryWithoutParameters,
    ::testing::Values(LeftOutCase{"TABRELAY", 2}, LeftOutCase{"ConectaDB", 1},
                      LeftOutCase{"LOWVFIM", 2}, LeftOutCase{"MysqlQuery", 3},
                      LeftOutCase{"MontaWhere", 1}, LeftOutCase{"MontaOrder", 1},
                      LeftOutCase{"IgualaCmp", 1}, LeftOutCase{"RetornaErro", 1},
                      LeftOutCase{"GetLstMsgErr", 1}, LeftOutCase{"RetornaCmd", 1},
                      LeftOutCase{"SalvaCmd", 1}, LeftOutCase{"GERALOG", 1}),
    [](const auto& info) { return std::string(info.param.entry); });

// The operation bytes are those the MarkedCommit row forwards, yet with a null FCD TABRELAY
// returns 0 and forwards nothing.
TEST(HandlerEntry, WithoutAnFcdNothingIsPassedOn) {
  unsigned char operation[2] = {0xFA, 0xDC};
  FhredirRecording recording;
  EXPECT_EQ(rts::call("TABRELAY", operation, nullptr), 0);
  EXPECT_TRUE(recording.calls().empty());
}

}  // namespace
