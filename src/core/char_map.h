// The character map through which data lists store the characters of
// strings (the cmap directive).
#pragma once

#include <cstdint>

namespace velk {

struct CharacterMap {
    uint8_t StringCharMap[256] = {};
    // StringCharMap maps every character to itself: set by a cmap that
    // restores it (and at the start of each pass), cleared by one that
    // changes it.
    bool charMapIdentity = true;
};

}  // namespace velk
