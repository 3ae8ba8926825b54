// The open-table registry: registration into free records, find mode passing over them,
// the 30-character boundary, names of 31 to 64 characters, and the open failures.
#include <gtest/gtest.h>

#include <string>

#include "open_table_registry.h"
#include "rts_testing.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

// A table field: the name padded with spaces to 64 characters.
std::string field(const std::string& name) { return name + std::string(64 - name.size(), ' '); }

// Distinct stand-in descriptor addresses (the registry only stores them).
TableDescriptor* descriptor(int n) {
  // Eight fixed buffers, so descriptor(n) gives the same address on every call and tests can
  // compare registry_match against it again; n must be 0 to 7.
  static unsigned char bytes[8][TableDescriptor::allocation_size(0)];
  auto* d = TableDescriptor::at(bytes[n]);
  d->set_open_count(1);
  return d;
}

// Each test starts from a freshly opened registry and closes it after, so records do not carry
// over between tests.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    open_registry();
    ASSERT_TRUE(status_ok());
  }
  void TearDown() override { close_registry(); }

  // Names are padded to 64 characters as the registry stores them; false is find mode, which
  // passes over cleared records.
  RegistrySearch find(const std::string& name) { return search_registry(field(name).c_str(), false); }
  void add(const std::string& name, int n) { register_table(field(name).c_str(), descriptor(n)); }
};

// After opening: message area all NULs, no records (high_water 0), and the position at offset 1. A
// search ends with no match and a null registry_match.
TEST_F(Registry, OpeningLeavesNulsInTheMessageAreaAndAnEmptyRegistry) {
  EXPECT_EQ(std::string(state().message, kMessageWidth), std::string(kMessageWidth, '\0'));
  EXPECT_EQ(registry_position().high_water, 0u);
  EXPECT_EQ(registry_position().current_offset, 1u);
  EXPECT_EQ(find("clientes"), RegistrySearch::End);
  EXPECT_EQ(state().registry_match, nullptr);
}

TEST_F(Registry, FoundRecordGivesItsDescriptorAsTheMatch) {
  add("clientes", 0);
  add("pedidos", 1);
  EXPECT_EQ(find("pedidos"), RegistrySearch::Found);
  EXPECT_EQ(state().registry_match, descriptor(1));
  // Records are 38 bytes and offsets start at 1, so the second record sits at 39, which is also
  // the high-water offset.
  EXPECT_EQ(registry_position().current_offset, 1u + 38u);
  EXPECT_EQ(registry_position().high_water, 1u + 38u);
}

TEST_F(Registry, ClearedRecordIsPassedOverInFindModeAndReusedByRegistration) {
  add("clientes", 0);
  add("pedidos", 1);
  add("itens", 2);
  ASSERT_EQ(find("pedidos"), RegistrySearch::Found);
  // Clears the record at the current position, the one just found.
  clear_registry_record();

  EXPECT_EQ(find("pedidos"), RegistrySearch::End);
  // The failed search passes all three records and stops at 1 + 3 × 38 = 115.
  EXPECT_EQ(registry_position().current_offset, 1u + 3 * 38u);
  EXPECT_EQ(find("itens"), RegistrySearch::Found);

  // With true the search stops at the first cleared record, offset 39, and reports Free; the next
  // registration writes there.
  EXPECT_EQ(search_registry(field("notas").c_str(), true), RegistrySearch::Free);
  EXPECT_EQ(registry_position().current_offset, 1u + 38u);
  add("notas", 3);
  EXPECT_EQ(find("notas"), RegistrySearch::Found);
  EXPECT_EQ(state().registry_match, descriptor(3));
  EXPECT_EQ(registry_position().current_offset, 1u + 38u);
  // Stays at 1 + 2 × 38 = 77, the third record's offset, since the cleared record was reused.
  EXPECT_EQ(registry_position().high_water, 1u + 2 * 38u);  // no record was added
}

TEST_F(Registry, ThirtyCharacterNameIsFoundAndAThirtyFirstCharacterMakesAnotherName) {
  const std::string thirty(30, 't');
  add(thirty, 0);
  EXPECT_EQ(find(thirty), RegistrySearch::Found);
  // A 31st character makes the name different from the 30-character one.
  EXPECT_EQ(find(thirty + "x"), RegistrySearch::End);
}

// Names are compared on all 64 characters, not only the first 30.
TEST_F(Registry, LongNamesAreRegisteredFoundAndClearedByAllTheirCharacters) {
  const std::string forty = std::string(30, 'L') + "_registro1";
  const std::string sixty_four = std::string(30, 'L') + std::string(34, 'z');
  add(std::string(30, 'L'), 0);  // shares the first 30 characters
  add(forty, 1);
  add(sixty_four, 2);

  EXPECT_EQ(find(forty), RegistrySearch::Found);
  EXPECT_EQ(state().registry_match, descriptor(1));
  EXPECT_EQ(find(sixty_four), RegistrySearch::Found);
  EXPECT_EQ(state().registry_match, descriptor(2));
  EXPECT_EQ(find(std::string(30, 'L')), RegistrySearch::Found);
  EXPECT_EQ(state().registry_match, descriptor(0));
  EXPECT_EQ(find(std::string(30, 'L') + "_registro2"), RegistrySearch::End);

  ASSERT_EQ(find(forty), RegistrySearch::Found);
  clear_registry_record();
  EXPECT_EQ(find(forty), RegistrySearch::End);
  EXPECT_EQ(find(sixty_four), RegistrySearch::Found);
  // The freed record takes the next table, whatever the length of its name.
  add("curta", 3);
  // The record forty held, the second added, at offset 39, now holds "curta".
  EXPECT_EQ(registry_position().current_offset, 1u + 38u);
  EXPECT_EQ(find("curta"), RegistrySearch::Found);
}

TEST(RegistryClose, ClosingForgetsEveryRecord) {
  open_registry();
  register_table(field("clientes").c_str(), descriptor(0));
  close_registry();
  // After closing the position reports not open, and a reopened registry has none of the earlier
  // records.
  EXPECT_FALSE(registry_position().open);
  open_registry();
  EXPECT_EQ(search_registry(field("clientes").c_str(), false), RegistrySearch::End);
  close_registry();
}

struct OpenFailure {
  // The two-character status the run-time's file open is made to fail with.
  const char* open_status;
  FileStatus status;
  std::string message;
};

class RegistryOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(RegistryOpenFailure, GivesItsStatusAndMessage) {
  const OpenFailure& f = GetParam();
  // Set first so the status seen afterwards can only come from open_registry.
  set_status(status::kOk);
  rts_test_fail_vfile_open(f.open_status);
  open_registry();
  rts_test_fail_vfile_open(nullptr);
  EXPECT_EQ(state().status, f.status);
  // On failure the message ends with a NUL and is padded with spaces to kMessageWidth, unlike the
  // all-NUL area left by a successful open.
  std::string expected = f.message + '\0';
  expected += std::string(kMessageWidth - expected.size(), ' ');
  EXPECT_EQ(std::string(state().message, kMessageWidth), expected);
  EXPECT_FALSE(registry_position().open);
}

// Each of the four open statuses gives its own registry status and message, and leaves the
// registry closed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RegistryOpenFailure,
    ::testing::Values(OpenFailure{"1 ", status::kRegistry90, "Heap access failure - out of buffers"},
                      OpenFailure{"2 ", status::kRegistry91, "Heap deallocated while program inactive"},
                      OpenFailure{"14", status::kRegistry92, "Backing-file failure: too many files"},
                      OpenFailure{"37", status::kRegistry93, "Backing-file failure: file access denied"}));

}  // namespace
