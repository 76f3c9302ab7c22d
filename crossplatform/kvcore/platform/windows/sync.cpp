/*
 * Forwards the lock and the condition variable to the system's slim ones, which live in the state_
 * pointers themselves. Nothing is allocated, so there is nothing to release at the end.
 */
#include "kvcore/platform/sync.h"

#include <windows.h>

namespace kelvane {

// Both system objects are one pointer that starts out null.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Mutex::lock()
{
    AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&state_));
}

void Mutex::unlock()
{
    ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&state_));
}

void ConditionVariable::notify_one()
{
    WakeConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&state_));
}

void ConditionVariable::notify_all()
{
    WakeAllConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&state_));
}

void ConditionVariable::wait(std::unique_lock<Mutex>& lock)
{
    // Gives up the lock while asleep and holds it again on return. Wake-ups can be spurious, so
    // callers must test their condition again. The final 0 means that the lock is held
    // exclusively, as lock() takes it.
    SleepConditionVariableSRW(reinterpret_cast<CONDITION_VARIABLE*>(&state_),
                              reinterpret_cast<SRWLOCK*>(&lock.mutex()->state_), INFINITE, 0);
}

} // namespace kelvane
