#include "platform/RandomBytes.h"

#include <windows.h>

#include <cstring>

#include "platform/SystemLibraries.h"

namespace {

// RtlGenRandom, exported by advapi32 under this name since Windows XP; looked up rather than imported,
// as the name is not part of the documented import library everywhere.
using GenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);

GenRandomFn GenRandom() {
    static const GenRandomFn fn = [] {
        HMODULE advapi = LoadSystemLibrary(L"advapi32.dll");
        return advapi ? reinterpret_cast<GenRandomFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")))
                      : nullptr;
    }();
    return fn;
}

}  // namespace

bool SystemRandomBytes(void* buffer, size_t size) {
    GenRandomFn fn = GenRandom();
    unsigned char* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (fn && done < size) {
        const ULONG n = static_cast<ULONG>(size - done > 0x10000 ? 0x10000 : size - done);
        if (!fn(p + done, n)) break;
        done += n;
    }
    if (done == size) return true;
    std::memset(buffer, 0, size);
    return false;
}
