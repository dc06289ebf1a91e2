#pragma once
#include <string>

std::wstring GetProgramsFolder();
void ActivateProgramManager();
void RemoveStartupLeftover();
