#pragma once
// Which names a medium may hold: the one rule of the update program (its medium check, its listing of
// the data directories) and of the medium builder, which refuses to lay out a medium the program would
// refuse. Plain code without the platform, so that the builder compiles it on every host it runs on.
//
// A path element is refused when Windows would not take it for a file of that name: a reserved device
// name (opening aux.txt on the medium opens the serial port, not a file), a name ending in a dot or a
// blank (Windows drops them, so the name read is not the name on the medium), or a name with a colon
// (a stream of another file) or another character Windows does not allow in a name.
#include <cstddef>
#include <string>

// The longest line of the medium's list, in bytes, without its line end.
constexpr std::size_t kMaxManifestLineBytes = 4096;
// The longest path the list may name, in UTF-16 units, below the medium root (data\powders\n140.pr_).
constexpr std::size_t kMaxListedPathChars = 259;

// CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 (also with the superscript digits 1-3, which Windows takes
// as the same ports), CONIN$ and CONOUT$; with any extension (the part from the first dot), blanks
// before the extension, and letter case ignored: aux.txt, Com1.pr_, "nul .x" are all devices. COM10,
// CONSOLE and LPT are not.
bool IsReservedDeviceName(const std::wstring& element);

enum class NameProblem {
    None,
    Empty,               // an empty element: two backslashes in a row, or one at either end
    ReservedDevice,      // IsReservedDeviceName
    TrailingDotOrBlank,  // also "." and ".."
    Colon,
    BadCharacter,        // one of \ / * ? " < > | or a control character
    PathTooLong,         // MediumPathProblem only: over kMaxListedPathChars
};

// What is wrong with one element of a path on the medium (a file or directory name); None when nothing.
NameProblem MediumNameProblem(const std::wstring& element);

// The same for a whole path below the medium root, its elements separated by backslashes: the first
// element with a problem (into `element` when given), or PathTooLong.
NameProblem MediumPathProblem(const std::wstring& path, std::wstring* element = nullptr);

// The length of text in UTF-16 units, the unit of the limits above, also where wchar_t is 32 bits.
std::size_t Utf16Length(const std::wstring& text);

// A short English account of a problem, for the builder's messages and for logs.
const char* NameProblemText(NameProblem problem);
