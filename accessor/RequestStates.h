#pragma once
// CRequestStates: the asynchronous requests of one accessor object. For each
// kind of request it keeps whether the reply came (the ...Finished property
// the caller polls: 0 from the moment a request begins, 1 once it is
// answered or given up) and whether a request sent still waits for its
// reply (a lost connection ends those).
#include <array>
#include <cstddef>
#include <cstdint>

class CRequestStates {
 public:
  enum class Kind { kLogin, kSearch, kUserWords, kUserChanges };

  // A request of `kind` begins: not finished.
  void Begin(Kind kind) { At(kind).finished = 0; }
  // The request of `kind` was sent and waits for its reply.
  void Sent(Kind kind) { At(kind).pending = true; }
  // The request of `kind` could not be sent after all (it stays unfinished).
  void NotSent(Kind kind) { At(kind).pending = false; }
  // The request of `kind` was answered, or given up: finished.
  void Finish(Kind kind) {
    At(kind).finished = 1;
    At(kind).pending = false;
  }
  // No request waits any more; none is finished by that.
  void ForgetPending();
  // Finishes every request that waits; true when one did.
  bool FinishPending();

  std::int32_t Finished(Kind kind) const { return m_states[Index(kind)].finished; }
  bool Pending(Kind kind) const { return m_states[Index(kind)].pending; }

 private:
  struct State {
    std::int32_t finished = 0;
    bool pending = false;
  };
  static std::size_t Index(Kind kind) { return static_cast<std::size_t>(kind); }
  State& At(Kind kind) { return m_states[Index(kind)]; }

  std::array<State, 4> m_states{};
};
