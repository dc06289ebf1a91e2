#pragma once
// Every installed file is bracketed as an action of the support library.
#include <string>

void BeginLogAction(const std::wstring& key, const std::wstring& data);
void AddLogNote(const std::wstring& note);
void CommitLogAction();
void AbortLogAction();
void StopLogging();
bool IsWithinLogAction();
// Reports a failing logging call (kind 1: the note call, kind 2: every other).
void CheckLogResult(long code, int kind);
