#pragma once
// Bytes from the system's random generator, for secrets the run keeps in memory only.
#include <cstddef>

// Fills the buffer; false when the generator is not there or refused (the buffer is then zeroed).
bool SystemRandomBytes(void* buffer, size_t size);
