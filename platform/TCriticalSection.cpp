/*
 * Passes each lock operation straight to the recursive mutex.
 */
#include "TCriticalSection.h"

void TCriticalSection::Enter() {
    mutex_.lock();
}

void TCriticalSection::Leave() {
    mutex_.unlock();
}

bool TCriticalSection::TryEnter() {
    return mutex_.try_lock();
}
