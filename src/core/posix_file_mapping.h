// A regular file mapped into memory read-only, through POSIX calls.
#pragma once

#include <sys/stat.h>

#include <memory>

#include "core/source_text.h"

namespace velk {

// Maps the open regular file `fd`, whose status `st` was just taken, whole;
// null when it cannot be mapped and guarded (core/posix_fault_guard.h). The
// mapping keeps a descriptor of its own.
std::unique_ptr<FileMapping> MapFile(int fd, const struct stat& st);

}  // namespace velk
