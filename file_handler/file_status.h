// File status values of this handler's own calls: two characters, or "9" followed by one
// binary byte for an extended status (written 9/nnn).
#pragma once
#include <cstdint>

namespace tabrelay {

struct FileStatus {
  char bytes[2];
  constexpr bool operator==(const FileStatus&) const = default;
};

constexpr FileStatus extended_status(uint8_t n) { return FileStatus{'9', static_cast<char>(n)}; }

namespace status {
constexpr FileStatus kOk{'0', '0'};
constexpr FileStatus kAtEnd{'1', '0'};               // READ finds no further row
constexpr FileStatus kDuplicate{'2', '2'};           // MySQL error 1062
constexpr FileStatus kNotFound{'2', '3'};
constexpr FileStatus kRecordLength{'3', '9'};        // record length differs at OPEN
constexpr FileStatus kNotOpen{'4', '7'};
constexpr FileStatus kWrongOpenMode{'4', '8'};
constexpr FileStatus kLibraryMissing{'5', '1'};      // MySQL client library not loadable
constexpr FileStatus kRegistry90{'9', '0'};          // registry open: "1 "
constexpr FileStatus kRegistry91{'9', '1'};          // registry open: "2 "
constexpr FileStatus kNoRowLengths{'9', '1'};        // a fetched row does not go into the record:
                                                     // no lengths, or a value its field cannot hold
constexpr FileStatus kRegistry92{'9', '2'};          // registry open: "14"
constexpr FileStatus kRegistry93{'9', '3'};          // registry open: "37"
constexpr FileStatus kNoDefinition95{'9', '5'};      // SHOW INDEX failed; a column refused at
                                                     // OPEN; registry record missing
constexpr FileStatus kFileClosed = extended_status(2);      // open mode x"80"
constexpr FileStatus kNoColumns = extended_status(4);       // no column list for the table
constexpr FileStatus kNoConnection = extended_status(27);   // connect failed
constexpr FileStatus kLocked = extended_status(68);         // record lock held elsewhere
constexpr FileStatus kOutOfMemory = extended_status(105);
constexpr FileStatus kNoRecordArea = extended_status(114);  // the FCD's record address is null
constexpr FileStatus kSqlError = extended_status(200);      // any MySQL error but 1062
constexpr FileStatus kConnectionLost = extended_status(201);
}  // namespace status

}  // namespace tabrelay
