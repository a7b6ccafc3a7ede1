// The byte layout of the library's two data files, named once for the
// library, the ruvoreviv tool and the tests. Every word is a 32-bit
// little-endian number (common/little_endian.h).
//
//   offset  bytes  the CheckedFile header, in both files
//        0      4  magic: "HS_3" for the table file, "ST_3" for a game file
//        4      4  RotXorChecksum of the payload, every byte from 12 on
//        8      4  size of the whole file
//
//   offset  bytes  the table file's payload
//       12      4  levelCount
//       16      4  entriesPerLevel
//       20     32  lastName, zero-padded, no terminator when full
//       52    4 n  a slot per entry, row by row: the offset of its record
//                  then the records, 76 bytes each, where the slots point
//
//   offset  bytes  a game file's payload
//       12     76  the record
#pragma once

#include <stdint.h>

namespace ruvoreviv {

constexpr uint32_t kMagicOffset = 0;
constexpr uint32_t kChecksumOffset = 4;
constexpr uint32_t kFileSizeOffset = 8;
constexpr uint32_t kCheckedHeaderSize = 12;

constexpr uint32_t kLevelCountOffset = 12;
constexpr uint32_t kEntriesPerLevelOffset = 16;
constexpr uint32_t kLastNameOffset = 20;
constexpr uint32_t kTableHeaderSize = 52;  // where the slots begin
constexpr uint32_t kSlotSize = 4;
constexpr uint32_t kStoredRecordSize = 76;
// What each entry adds to the table file: its slot and its record.
constexpr uint32_t kTableEntrySize = kSlotSize + kStoredRecordSize;

constexpr uint32_t kGameFileSize = kCheckedHeaderSize + kStoredRecordSize;

// The checks of a table file's layout, the same for the library's reader
// and the tool. Sizes are worked in 64 bits, so that a product that would
// wrap in 32 bits is simply too large.

// Where the slot of stored entry k (row by row) lies.
constexpr uint64_t slotOffset(uint64_t k) {
  return kTableHeaderSize + kSlotSize * k;
}
// Whether count slots lie inside a file of length bytes.
constexpr bool slotsFit(uint64_t count, uint64_t length) {
  return slotOffset(count) <= length;
}
// Whether a record at offset lies inside a file of length bytes.
constexpr bool recordFits(uint32_t offset, uint64_t length) {
  return offset + uint64_t{kStoredRecordSize} <= length;
}
// The size of a file of count entries as the library writes it: the slots
// in order, each record after the one before, the last one ending the file.
constexpr uint64_t writtenLayoutSize(uint64_t count) {
  return slotOffset(count) + kStoredRecordSize * count;
}

}  // namespace ruvoreviv
