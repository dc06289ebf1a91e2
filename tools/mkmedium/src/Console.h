#pragma once

#include <cstdio>
#include <string>

namespace mkmedium {

// Writes one UTF-8 line; a Windows console gets it through the wide console call so that
// non-Latin file names show correctly, redirected output stays UTF-8.
void PrintLine(std::FILE* stream, const std::string& utf8);

}  // namespace mkmedium
