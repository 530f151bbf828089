// The numbered error messages.
#pragma once

namespace velk::i80 {

// Indexed by error number 1..28; entry 0 is unused.
extern const char* const ErrorMssg[29];

}  // namespace velk::i80
