#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "install/UpdatePlaces.h"

// The names of one listing, one after another in one buffer with where each begins: a medium
// directory of thousands of files costs its characters and four bytes a name, where a string of its
// own cost every name some sixty bytes more, and the vector of them its doublings besides.
// Index 0 is always the empty entry.
class NameList {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::wstring operator[](size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : chars_.size();
        return chars_.substr(starts_[i], end - starts_[i]);
    }
    void Add(const wchar_t* name) {
        starts_.push_back(static_cast<uint32_t>(chars_.size()));
        chars_ += name;
    }
    // Room for this many names of this many characters in all, made at once.
    void Reserve(size_t names, size_t chars) {
        starts_.reserve(names + 1);
        chars_.reserve(chars);
    }
    // The empty entry alone, the memory of the names given back.
    void Clear() {
        std::wstring().swap(chars_);
        std::vector<uint32_t>(1, 0).swap(starts_);
    }

private:
    std::wstring chars_;
    std::vector<uint32_t> starts_ = std::vector<uint32_t>(1, 0);
};

// Names found by the last getfiles; index 0 is always the empty entry.
NameList& FileList();

struct MediumTypeFiles;
// Lists the normal files of the directory that match the filter into FileList. False when the directory
// could not be listed (gone, or its medium taken away), which is not the same as holding no such file.
// `expected`: the files the medium's list names there, which the list is given room for.
bool getfiles(std::wstring& curDirPath, const std::wstring& MyFilter, const MediumTypeFiles* expected = nullptr);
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
