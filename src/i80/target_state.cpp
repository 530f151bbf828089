#include "i80/target_state.h"

#include <new>

namespace velk::i80 {

static_assert(sizeof(TargetState) <= kTargetStateSize && alignof(TargetState) <= kTargetStateAlign,
              "the run context keeps too little room for the target's state");

void MakeTargetState(void* room) { new (room) TargetState(); }

void DestroyTargetState(void* room) { static_cast<TargetState*>(room)->~TargetState(); }

}  // namespace velk::i80
