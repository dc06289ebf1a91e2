#pragma once
// Names as the platform compares them when letter case is ignored: every character replaced by its
// simple upper case, by the Unicode rules and not only A-Z, so that Калибр.vol and калибр.vol are one
// name here as they are on the medium's file system and in the program's comparisons. Plain code, so
// that the medium builder compiles it on every host it runs on.
#include <string>

// The simple upper case of one UTF-16 unit (or of a character outside it: returned unchanged).
wchar_t FoldedNameChar(wchar_t c);
// The name with every character folded; two names are the same name when their folds are equal.
std::wstring FoldedName(const std::wstring& name);
