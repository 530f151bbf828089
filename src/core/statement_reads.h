// What a statement read whose value pass 2 may see otherwise: the location
// counter, names not yet fixed, strings while the character map is not the
// identity, and the names not yet defined. Pass 1 keeps a statement's bytes
// for pass 2 only when it read none of these, or when each name not yet
// defined stands alone as one word of the bytes: that word is then a fixup
// of the kept line (its offset and the name), which pass 2 fills in with the
// name's value, as a linker fills in a relocation.
#pragma once

#include <cstdint>

namespace velk {

struct SymbolRecord;

class StatementReads {
public:
    struct Fixup {
        const SymbolRecord* name;
        uint16_t offset;  // among the statement's bytes
    };
    static constexpr uint32_t kMostFixups = 2;

    // A new statement (the fixups' entries are read only up to the count).
    void Clear() {
        flags_ = 0;
        forwardNames_ = fixupCount_ = 0;
    }

    // The location counter: the statement's value depends on where it stands.
    void ReadLocation() { flags_ |= kImpure | kUnsettled; }
    // A symbol that has a value but may get another (a set variable).
    void ReadChangeableName() { flags_ |= kImpure | kUnsettled; }
    // A name not yet defined (pushed as an undefined value).
    void ReadForwardName() {
        flags_ |= kImpure;
        ++forwardNames_;
    }
    // A string: stored through the character map, which pass 2 may meet
    // changed where a block runs in it alone.
    void ReadString(bool identityMap) { flags_ |= identityMap ? kReadString : kReadString | kImpure | kUnsettled; }
    // Pass 1: the word at `offset` of the statement's bytes holds `name`,
    // not yet defined.
    void PlacedForwardWord(const SymbolRecord* name, uint16_t offset) {
        if (fixupCount_ < kMostFixups) fixups_[fixupCount_] = {name, offset};
        if (fixupCount_ <= kMostFixups) ++fixupCount_;
    }

    // What a reader that may give up on the statement keeps, to leave the
    // record as it found it (the fixups' entries are read only up to the
    // count).
    struct Saved {
        uint32_t flags, forwardNames, fixupCount;
    };
    Saved Save() const { return {flags_, forwardNames_, fixupCount_}; }
    void Restore(const Saved& s) {
        flags_ = s.flags;
        forwardNames_ = s.forwardNames;
        fixupCount_ = s.fixupCount;
    }

    // The statement read nothing whose value may change.
    bool Pure() const { return (flags_ & kImpure) == 0; }
    bool ReadAString() const { return (flags_ & kReadString) != 0; }
    // How many fixups make the statement's bytes whole in pass 2: when
    // names not yet defined are all it read of the kind, and each stands
    // alone as one word; 0 when its bytes cannot be kept.
    uint32_t FixupCount() const {
        if ((flags_ & kUnsettled) || fixupCount_ == 0 || fixupCount_ > kMostFixups || fixupCount_ != forwardNames_) return 0;
        return fixupCount_;
    }
    const Fixup& FixupAt(uint32_t i) const { return fixups_[i]; }

private:
    static constexpr uint32_t kImpure = 1;
    static constexpr uint32_t kUnsettled = 2;  // impure for a reason other than names not yet defined
    static constexpr uint32_t kReadString = 4;
    uint32_t flags_ = 0;
    uint32_t forwardNames_ = 0;
    uint32_t fixupCount_ = 0;  // more than kMostFixups: too many to keep
    Fixup fixups_[kMostFixups] = {};
};

}  // namespace velk
