// Stands in for a DLL that someone left beside the program under a system library's name. Whichever
// process loads it, under whichever name, it leaves a file NAME.dll.PROCESS.loaded saying who loaded it
// from where: in the folder named by KU_MARKER_DIR, or beside itself when that is not set.
// It links nothing but kernel32 (no C runtime), so that loading it needs nothing from the medium.
#include <windows.h>

static const wchar_t* BaseName(const wchar_t* path) {
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            base = p + 1;
    return base;
}

static void WriteText(HANDLE file, const wchar_t* text) {
    char bytes[4 * MAX_PATH];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    DWORD written;
    if (n > 1)
        WriteFile(file, bytes, (DWORD)(n - 1), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t dll[MAX_PATH] = L"", exe[MAX_PATH] = L"", path[3 * MAX_PATH] = L"";
    GetModuleFileNameW(self, dll, MAX_PATH);
    GetModuleFileNameW(NULL, exe, MAX_PATH);
    DWORD n = GetEnvironmentVariableW(L"KU_MARKER_DIR", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        lstrcpynW(path, dll, MAX_PATH);
        path[BaseName(path) - path] = L'\0';
    } else {
        lstrcatW(path, L"\\");
    }
    lstrcatW(path, BaseName(dll));
    lstrcatW(path, L".");
    lstrcatW(path, BaseName(exe));
    lstrcatW(path, L".loaded");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        WriteText(file, dll);
        WriteText(file, exe);
        CloseHandle(file);
    }
    return TRUE;
}
