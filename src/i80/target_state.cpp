#include "i80/target_state.h"

namespace velk::i80 {

void TargetStateDeleter::operator()(TargetState* state) const { delete state; }

TargetStatePointer NewTargetState() { return TargetStatePointer(new TargetState()); }

}  // namespace velk::i80
