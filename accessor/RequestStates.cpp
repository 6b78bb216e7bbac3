/*
 * Ends the wait of all request kinds together, with FinishPending also marking the waiting ones
 * finished.
 */
#include "accessor/RequestStates.h"

void CRequestStates::ForgetPending() {
  for (State& state : m_states) state.pending = false;
}

bool CRequestStates::FinishPending() {
  bool any = false;
  for (State& state : m_states) {
    if (!state.pending) continue;
    state.finished = 1;
    state.pending = false;
    any = true;
  }
  return any;
}
