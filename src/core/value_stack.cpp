#include "core/value_stack.h"

#include <climits>
#include <cstdint>

#include "core/assembler.h"
#include "core/error_numbers.h"

namespace velk {

namespace {

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

int32_t ShiftLeft(const Profile& p, int32_t l, int32_t r) {
    if (p.shiftCount16) {
        uint32_t count = static_cast<uint32_t>(r) & 0xFFFF;
        return count >= 32 ? 0 : Wrap(static_cast<uint32_t>(l) << count);
    }
    return Wrap(static_cast<uint32_t>(l) << (static_cast<uint32_t>(r) & 31));
}

int32_t ShiftRight(const Profile& p, int32_t l, int32_t r) {
    if (p.shiftCount16) {
        uint32_t count = static_cast<uint32_t>(r) & 0xFFFF;
        return count >= 32 ? (l < 0 ? -1 : 0) : (l >> count);
    }
    return l >> (static_cast<uint32_t>(r) & 31);
}

}  // namespace

int Push(Assembler& a, int kind, int32_t value) {
    ValueStack& vs = a.vs;
    if (vs.DSP >= kDataStackSize - 1) return kStackOverflow;
    ValueEntry& e = vs.DataStack[++vs.DSP];
    e.kind = static_cast<uint8_t>(kind);
    e.value = value;
    e.forwardName = nullptr;
    e.text.clear();
    return 0;
}

int PushString(Assembler& a, const char* text, size_t length) {
    int rc = Push(a, KString, 0);
    if (rc) return rc;
    a.vs.Top().text.assign(text, length);
    return 0;
}

void Pop(Assembler& a) {
    if (a.vs.DSP >= 0) --a.vs.DSP;
}

int PushLocation(Assembler& a, int) {
    a.reads.ReadLocation();
    return Push(a, KNumber, a.mem.LocationCounter & 0xFFFF);
}

int Mark(Assembler& a, int n) {
    a.vs.Marker = n;
    ++a.vs.marks;
    return 0;
}

size_t ConvertString(std::string& text) {
    auto digit = [](char c, int radix) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
        return v < radix ? v : -1;
    };
    size_t out = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char c = text[i++];
        if (c != '\\') {
            text[out++] = c;
            continue;
        }
        if (i >= n) break;  // a backslash at the very end gives nothing
        char e = text[i++];
        int value;
        switch (e) {
        case 'a': value = 7; break;
        case 'b': value = 8; break;
        case 'e': value = 27; break;
        case 'f': value = 12; break;
        case 'n': value = 10; break;
        case 'r': value = 13; break;
        case 't': value = 9; break;
        case 'v': value = 11; break;
        case 'x':
            value = 0;
            for (int k = 0; k < 2 && i < n && digit(text[i], 16) >= 0; ++k) value = value * 16 + digit(text[i++], 16);
            break;
        default:
            if (e >= '0' && e <= '9') {
                value = e - '0';
                for (int k = 0; k < 2 && i < n && text[i] >= '0' && text[i] <= '9'; ++k)
                    value = value * 10 + (text[i++] - '0');
                value &= 255;
            } else {
                value = static_cast<unsigned char>(e);
            }
        }
        text[out++] = static_cast<char>(value);
    }
    text.resize(out);
    return out;
}

int MakeNumber(Assembler& a, int) {
    ValueStack& vs = a.vs;
    if (vs.DSP < 0 || vs.Top().kind != KString) return 1;  // an invalid statement brought no string
    std::string& text = vs.Top().text;
    size_t n = ConvertString(text);
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };
    uint32_t value;
    switch (n) {
    case 0: value = 0; break;
    case 1: value = byte(0); break;
    case 2: value = byte(0) << 8 | byte(1); break;
    case 4: value = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3); break;
    default:
        Pop(a);
        return kValueRange;
    }
    Pop(a);
    return Push(a, KNumber, Wrap(value));
}

int Binary(Assembler& a, int op) {
    ValueStack& vs = a.vs;
    if (vs.DSP < 1) return 1;
    ValueEntry& L = vs.DataStack[vs.DSP - 1];
    ValueEntry& R = vs.DataStack[vs.DSP];
    // The result takes the left operand's place, as a push after popping
    // both would (a number or undefined value has no text to clear).
    if (L.kind == KUndefined || R.kind == KUndefined) {
        --vs.DSP;
        L.kind = KUndefined;
        L.value = 0;
        L.forwardName = nullptr;
        L.text.clear();
        return 0;
    }
    if ((L.kind != KNumber) || (R.kind != KNumber)) return 1;
    const int32_t l = L.value, r = R.value;
    const uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    int32_t v = 0;
    switch (op) {
    case 0: v = l | r; break;
    case 1: v = l ^ r; break;
    case 2: v = l & r; break;
    case 3: v = l == r; break;
    case 4: v = l != r; break;
    case 5: v = l < r; break;
    case 6: v = l > r; break;
    case 7: v = l <= r; break;
    case 8: v = l >= r; break;
    case 9: v = ShiftLeft(a.profile, l, r); break;
    case 10: v = ShiftRight(a.profile, l, r); break;
    case 11: v = Wrap(ul + ur); break;
    case 12: v = Wrap(ul - ur); break;
    case 13: v = Wrap(ul * ur); break;
    case 14:
    case 15:
        if (r == 0) {
            vs.DSP -= 2;
            return kDivisionByZero;
        }
        if (l == INT32_MIN && r == -1) v = op == 14 ? INT32_MIN : 0;  // the wrapped quotient
        else v = op == 14 ? l / r : l % r;
        break;
    case 16: v = (l != 0) || (r != 0); break;
    case 17: v = (l != 0) && (r != 0); break;
    default: return 1;
    }
    --vs.DSP;
    L.value = v;  // a number already: only its value changes
    return 0;
}

int Unary(Assembler& a, int op) {
    ValueStack& vs = a.vs;
    if (vs.DSP < 0) return 1;
    ValueEntry& e = vs.Top();
    if (e.kind == KUndefined) {
        e.forwardName = nullptr;  // an operator's result, no longer the name
        return 0;
    }
    if (e.kind != KNumber) return 1;
    const int32_t v = e.value;
    switch (op) {
    case 0: e.value = Wrap(0u - static_cast<uint32_t>(v)); break;
    case 1: e.value = v == 0; break;
    case 2: e.value = ~v; break;
    case 3: e.value = (v >> 8) & 255; break;
    case 4: e.value = v & 255; break;
    default: return 1;
    }
    return 0;
}

}  // namespace velk
