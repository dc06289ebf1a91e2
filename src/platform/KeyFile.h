#pragma once
// The key a run binds its journal lines with, kept beside the journal so that the next start can
// check the lines of a run that was cut off (a crash, a power cut). The backup directory lies where a
// standard user can write, so the file is made new by the run with a descriptor that lets only the
// administrators and SYSTEM at it, and it is believed at the next start only when it is a file such a
// run made: a plain file with one name, in its place, owned by the administrators or SYSTEM.
#include <windows.h>

#include <string>

#include "platform/Scoped.h"

// The key file's descriptor (SDDL): the DACL protected (nothing inherited from the backup directory,
// which gives the user read access), full access for the administrators and SYSTEM, no entry for anyone
// else.
std::wstring KeyFileSddl();

// Makes the key file new under `rootFinal` (as CreateNewFileWithin does) with that descriptor and has
// the key on the disk before it returns; the file is held (others may not write, rename or delete it)
// through `held`. 0, or the platform error.
DWORD WriteNewKeyFile(const std::wstring& path, const std::wstring& rootFinal, const std::string& key, ScopedFile& held);

// The key in a file a run made under `rootFinal`: a plain file (no link, one name) whose final path lies
// there, no longer than `longest`, and (where the platform keeps descriptors) owned by the
// administrators or SYSTEM. 0, or ERROR_BAD_PATHNAME for a file that is no such file, ERROR_INVALID_OWNER
// for another owner, or the platform error.
DWORD ReadKeyFile(const std::wstring& path, const std::wstring& rootFinal, size_t longest, std::string& key);

// Whether an owner of the file the handle is open on can be told from what the platform keeps, and is
// the administrators group or SYSTEM. Under Wine, which keeps no descriptors (it makes one up with the
// user as the owner), the owner tells nothing and is not asked.
bool OwnedByAdministrators(HANDLE file);
