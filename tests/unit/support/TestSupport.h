#pragma once
// Shared fixtures of the unit tests: a scripted message seam that records every question, a
// throwing end of program, and scratch folders.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/EndProgram.h"
#include "runstate/Messages.h"

struct AskedBox {
    BoxKind kind;
    std::wstring text;
    int style;
    std::wstring title;
};

class ScriptedSeam : public MessageSeam {
public:
    ScriptedSeam();
    ~ScriptedSeam() override;
    // Answers given in order; when the script runs out the first button of the style is pressed
    // (OK, Abort, Yes, Retry) and the box is marked unscripted.
    void Answer(int answer) { answers_.push_back(answer); }
    int Ask(BoxKind kind, const std::wstring& text, int style, const std::wstring& title) override;
    void Beep() override { ++beeps; }

    std::vector<AskedBox> asked;
    int beeps = 0;
    bool ranOutOfAnswers = false;

private:
    std::deque<int> answers_;
};

// While alive, ending the program throws ProgramEnded instead of ending the test process.
class CatchProgramEnd {
public:
    CatchProgramEnd();
    ~CatchProgramEnd();
};

// A fresh, empty folder under the temp directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::wstring& Path() const { return path_; }  // with trailing backslash
    std::wstring operator/(const std::wstring& rel) const { return path_ + rel; }

private:
    std::wstring path_;
};

// Writes bytes to a file, creating parent folders.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Writes text as UTF-16LE with a byte order mark, the form of the medium's language files.
void WriteUtf16File(const std::wstring& path, const std::wstring& text);
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);

// The run record as start-up leaves it: line breaks, the titles and a language file in `dir` holding
// the given [message] lines (key=text, each ended by CR LF). Empty titles stay empty.
void PrepareRun(const ScratchDir& dir, const std::wstring& messageLines, const std::wstring& appTitle,
                const std::wstring& setupTitle, const std::wstring& messageTitle);

// Fills the drive of `root` with the file `filler` until about `leave` bytes are free (0: as full as
// it gets). Empty when done; otherwise why not (among others a drive without `roomNeeded` bytes more).
std::wstring FillDriveLeaving(const std::wstring& root, const std::wstring& filler, uint64_t leave,
                              uint64_t roomNeeded);

// A Unix symbolic link `link` to `target` (Windows paths), made on the Unix side: Wine follows such a
// link as Windows follows a junction or a symbolic link, and cannot make those itself. The unit tests'
// prefix keeps its Z: drive, where Wine finds /bin/ln and runs it. Empty when made; otherwise why not.
std::wstring MakeUnixSymlink(const std::wstring& target, const std::wstring& link);

// What another writer can do to a file that the program holds open and shares with nobody: a Unix
// process changes it under Wine's sharing rules. `script` is run by /bin/sh with $1 the Unix path of
// `path` and $2 that of `other` (may be empty). Empty when it ran to its end; otherwise why not.
std::wstring RunUnixShell(const std::string& script, const std::wstring& path, const std::wstring& other = {});
