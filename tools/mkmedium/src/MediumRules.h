// What the update program does with each file of a medium, so that the builder can refuse, before it
// writes anything, every file the program would refuse or silently leave uninstalled: a file nobody
// installs does not belong on the medium.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileIo.h"

struct DataType;

namespace mkmedium {

// The name as the platform compares names: UTF-8 in and out, every letter in its simple upper case by
// the Unicode rules (core/NameFold.h). Bytes that are not UTF-8 are returned unchanged.
std::string FoldedForMedium(const std::string& utf8);

// The row of the update that installs a data file found at `relative` (below the data directory,
// with the file's own name before compression: data/powders/n140.pro, whatsnew.txt); null when none
// does. `problem` then says why, naming the rows that take a similar name.
const DataType* RowFor(const fs::path& relative, std::string* problem);

// Whether a directory below the data directory is one the update reads from (or lies on the way to
// one); else `problem` names the folder and the rows near it.
bool IsDataFolder(const fs::path& relative, std::string* problem);

// The destination directory of a row, for messages and the listing: "data\powders\" or
// "the application directory".
std::string DestinationOf(const DataType& row);

// The shortest destination the builder assumes, with its backup directory: the installed path of a
// file must fit in the 259 characters the program writes even there.
constexpr std::size_t kShortestDestinationChars = 5 + 9;  // "C:\K\" and "BACKUP00\"
// The problem with the installed path of `installedName` in the row's folder, or empty.
std::string InstalledPathProblem(const DataType& row, const std::string& installedName);

// The problems of a language file as the program reads it (the template's text, UTF-8 or single-byte
// or UTF-16LE with a byte order mark): no [message] section, a text the program uses missing or
// empty, a placeholder the program does not fill in that text or one it fills that is missing.
// Unknown keys go into `warnings`.
std::vector<std::string> LanguageFileProblems(const Bytes& bytes, std::vector<std::string>& warnings);

// The problems of the template's setup list with the values the program refuses (AppVersion not a
// version, a kept AddSizes outside 1 to the program's largest). `keptAddSizes`: the template keeps its own.
std::vector<std::string> SetupListProblems(const Bytes& bytes, bool keptAddSizes);

}  // namespace mkmedium
