#pragma once
#include <string>
#include <vector>

#include "install/UpdatePlaces.h"

// Names found by the last getfiles; index 0 is always the empty entry.
std::vector<std::wstring>& FileList();

// Lists the normal files of the directory that match the filter into FileList. False when the directory
// could not be listed (gone, or its medium taken away), which is not the same as holding no such file.
bool getfiles(std::wstring& curDirPath, const std::wstring& MyFilter);
// Brings one type of one data directory up to date. `backdir` is the type's directory in the run's
// backup; empty when the run keeps no backup, and then nothing is saved or journaled.
void collect_inSrc_andCopy_toDest(const std::wstring& SrcDir, const std::wstring& DestDir, const std::wstring& backdir,
                                  std::wstring filext, std::wstring filex_);
void collect_inSrc_andCopyAll_toDest(const std::wstring& FromDir, const std::wstring& ToDir);
void myStatusUpdate(const std::wstring& fullfil_N_path);
// Makes the run's backup directory in the places' application directory and data root, with the data
// tree of the types they take, and names it in `backdir`. Returns false when the run goes on without a
// backup: none was asked for, or the user agreed to go on when none could be made.
bool make_backup_of_Maindir(const UpdatePlaces& places, std::wstring& backdir);
// A fresh backup directory holds no copy of this run yet.
void ForgetSavedCopies();
