// Keeps a mapped file from killing the process when it shrinks under the
// mapping: a read of a page past the file's new end raises SIGBUS, which a
// handler turns into a page of zeros for the ranges registered here.
#pragma once

#include <cstddef>

namespace velk {

// Registers [begin, begin + size) (whole pages) and installs the handler the
// first time; a slot number, or -1 when every slot is taken or the handler
// has given way to the process's earlier one (the file is then read instead).
int GuardMappedRange(const void* begin, size_t size);
// Whether a read in the slot's range found a vanished page.
bool MappedRangeFaulted(int slot);
// Frees the slot; called before the range is unmapped.
void ReleaseMappedRange(int slot);

}  // namespace velk
