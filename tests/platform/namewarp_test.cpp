// The NAMEWARP stand-in (libnamewarp.so), reached by name as FOLIOBOX reaches it.
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "rts.h"

namespace {

// The name is passed as a 256-byte space-padded buffer with its length in big-endian; NAMEWARP
// must leave the buffer untouched and write back the length up to the last non-space, so the inner
// spaces of "A NAME WITH SPACES" count (18), and an all-space buffer gives 0.
TEST(Namewarp, LeavesTheNameAndReturnsItsLengthToTheLastNonSpace) {
  struct Case {
    std::string name;
    uint32_t length;
  } cases[] = {{"@h@1@u@p@d@t", 12}, {"A NAME WITH SPACES", 18}, {"", 0}, {std::string(60, 'x'), 60}};
  for (const Case& c : cases) {
    std::string buffer = c.name + std::string(256 - c.name.size(), ' ');
    unsigned char length[4], flag = 0;
    bytes::put_be32(length, 256);
    EXPECT_EQ(rts::call("NAMEWARP", length, buffer.data(), &flag), 0);
    EXPECT_EQ(bytes::get_be32(length), c.length) << c.name;
    EXPECT_EQ(buffer, c.name + std::string(256 - c.name.size(), ' '));
  }
}

}  // namespace
