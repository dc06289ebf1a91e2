#pragma once
// Directories with a security descriptor of their own. The backup directories lie where the user, and
// every program the user runs, can write (the data root in Documents, an installation outside Program
// Files); inheriting from there would let any of them change a saved copy that the undo later puts back
// with administrator rights.
#include <windows.h>

#include <string>

// A security descriptor made from SDDL text, given back on destruction. Null when the text is not one.
class SddlDescriptor {
public:
    explicit SddlDescriptor(const wchar_t* sddl);
    ~SddlDescriptor();
    SddlDescriptor(const SddlDescriptor&) = delete;
    SddlDescriptor& operator=(const SddlDescriptor&) = delete;
    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }
    DWORD Error() const { return error_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    DWORD error_ = 0;
};

// Administrators and SYSTEM full control, the user of the process read and execute, the same for
// everything made inside, nothing inherited from above (SDDL). "" when the user cannot be told.
std::wstring BackupDirectorySddl();

// Makes one directory (its parent must be there) with the descriptor the SDDL text describes. False,
// with the platform error, when it cannot be made, is there already, or the descriptor is not valid.
bool CreateDirectoryWithSddl(const std::wstring& dir, const std::wstring& sddl, DWORD& error);
