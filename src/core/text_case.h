// Case changes of names and titles: only the letters A to Z change, whatever
// the C library's locale.
#pragma once

#include <string>

namespace velk {

inline std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

inline std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}


// The comparison of every keyword look-up: exact, or ignoring the case of
// the letters A-Z (option -i). Both order the lower-case tables alike.
inline int CompareFunction(bool ignoreCase, const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    if (!ignoreCase) {
        while (*p && *p == *q) ++p, ++q;
        return *p - *q;
    }
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    while (*p && lower(*p) == lower(*q)) ++p, ++q;
    return lower(*p) - lower(*q);
}

}  // namespace velk
