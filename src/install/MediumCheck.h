#pragma once
// The medium proves itself before the update changes anything: MEDIUM.SUM, written by the medium
// builder, lists every file the update reads with its SHA-256 and size. The whole medium is checked
// against it once, in the copy dialog, before the backup, NOTE.TXT and the data files; a file the list
// does not name is not installed. A medium without the list is updated as before.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/NameDigest.h"
#include "platform/Scoped.h"

// ---- The list ----

struct ManifestEntry {
    std::string sha256;  // 64 lower-case hex digits
    uint64_t size = 0;
    std::wstring path;   // relative to the medium root, with backslashes
};

struct Manifest {
    std::vector<ManifestEntry> entries;
};

// Reads the list's text: UTF-8 (a byte order mark is allowed), CR LF or LF, one file a line as
// "<sha256> <size> <path>". False for an empty list or at the first line that is not of that form
// (a path that leaves the medium, names a device such as AUX.txt, is longer than kMaxListedPathChars
// or is named twice, and a line longer than kMaxManifestLineBytes, count as such); `badLine` then
// holds its number.
bool ParseManifest(const std::string& bytes, Manifest& manifest, size_t* badLine = nullptr);

// The same rules one line at a time, for a list read from its file without holding it: only the
// digests of the paths taken so far stay (in `paths`, when given), to recognise a path named twice
// and, later, the listed files.
class ManifestReader {
public:
    explicit ManifestReader(NameDigestSet* paths) : paths_(paths) {}
    // The next line, without its LF. False when it is not an entry or names a path again.
    bool Take(std::string line, ManifestEntry& entry);
    // For the first line only: true (and the line counted) when it is the list's header
    // (core/MediumListHeader.h), which names no file; the signature's check reads what it says.
    bool TakeHeader(std::string line);
    // The number of the last line taken.
    size_t LineNumber() const { return number_; }

private:
    size_t number_ = 0;
    NameDigestSet* paths_;
};

// ---- The check ----

// Called while the check runs: the full path of the file being read, and the bytes read so far of all
// the list's bytes. May throw to stop (the end of the program).
using MediumCheckProgress = std::function<void(const std::wstring& path, uint64_t bytesDone, uint64_t bytesTotal)>;

// What the list says of one file: its size and SHA-256, read from its line when the install asks.
struct ListedFile {
    uint64_t size = 0;
    uint8_t sha256[32] = {};
};

// Where the list names a file: the digest of its relative path and where its line starts in the list.
#pragma pack(push, 4)
struct ListedLine {
    uint64_t name = 0;    // NameDigest of the relative path
    uint32_t offset = 0;  // of its line, in bytes from the list's start
};
#pragma pack(pop)

// The medium files of one data type (kDataTypes' order) as the check found them: the data update names
// those it could not install, also when their directory is gone by then.
struct MediumTypeFiles {
    // The update needs the type's directory: the list names files in it, or (without a list) it was there.
    bool expected = false;
    bool listed = false;    // the files are those the list names, else those the directory held
    size_t row = 0;         // the type's row of kDataTypes
    size_t count = 0;       // how many files
    size_t nameBytes = 0;   // their names in UTF-8, a line feed after each
    // Without a list: the names the directory held at the check, UTF-8, each ended by a line feed. Those
    // of a list are read back from it when asked for (kept, they were 13 bytes a file for the run).
    std::string names;
    // Calls visit with each name.
    void ForEachName(const std::function<void(const std::wstring& name)>& visit) const;
};

struct MediumList {
    bool present = false;  // the medium has a list, whether or not it could be read
    bool whole = false;    // it was read to its end and every line is an entry
    // Every listed file's digest and line, sorted by digest, to tell which files the list names: 12 bytes
    // a file. What the install compares a file with is read from its line through the held list, not
    // kept: kept beside the digest it was 36 bytes more a file, the run's largest part at 20,000 files.
    std::vector<ListedLine> files;
    // The list as the check read it, held from then to the end of the run and shared for reading only,
    // so that no one changes it meanwhile; and its SHA-256 and path, so that a list whose handle stopped
    // working (a disc taken out and put back) is read again only if it is the same list.
    ScopedFile file;
    std::wstring path;
    uint8_t sha256[32] = {};
    // The listed files of each data type, when whole.
    std::vector<MediumTypeFiles> types;
    // True when the list names the path (relative, letter case ignored).
    bool Lists(const std::wstring& relativePath) const;
    // The entry of the path, read from its line; false when the list does not name it or the line
    // cannot be read back as the entry of that path.
    bool Find(const std::wstring& relativePath, ListedFile& entry) const;
    // Opens the list again for a handle that stopped working; true when what it opened now holds the
    // bytes the check read.
    bool Reopen();

private:
    // The path's place in `files`; null when the list does not name it.
    const ListedLine* LineOf(const std::wstring& relativePath) const;
};

// Reads root's MEDIUM.SUM (root with trailing backslash) and checks every file it lists below root.
// Returns, in the list's order, the relative paths of those that are missing, unreadable, of another
// size or of another content; only MEDIUM.SUM itself when it cannot be read or is not a list; nothing
// for a medium without one. The list is read twice through one handle, for the total the progress
// needs and then file by file, and never held whole in memory; `list` keeps that handle, and what it
// keeps comes from the reading that checked the files.
std::vector<std::wstring> FindDamagedFiles(const std::wstring& root, MediumList& list,
                                           const MediumCheckProgress& progress);

// The message for damaged files: the key's text with their count, then their full paths, at most 20,
// and how many more there are.
std::wstring MediumDamagedMessage(const std::wstring& root, const std::vector<std::wstring>& damaged);

// ---- In the run ----

// The step of the run: with the copy dialog up, reads SourceDir's MEDIUM.SUM and checks the medium
// against it. Damage is reported with Retry (check again) and Cancel (the run ends as the user's quit).
// Returns when the medium is whole or has no list. A list seen once in the run, or one that cannot be
// read because the medium is away, is damage, never a medium without a list. Without a list the data
// directories are listed instead, for the data update to know what the medium held.
void CheckMediumBeforeUpdate();

// For the data update: whether the medium file srcDir + srcName may be installed (always, when the
// medium has no list).
bool MediumListAllows(const std::wstring& srcDir, const std::wstring& srcName);
// For the install, which reads each medium file again and holds it until the file is installed: whether
// what it read (size and SHA-256, 64 lower-case hex digits) is what the list names for that file. True
// when the medium has no list.
bool MediumFileMatchesList(const std::wstring& path, uint64_t size, const std::string& sha256);
// The medium files of the data type whose directory on the medium is srcDir (with its backslash) and
// whose medium extension is mediumExt, as the check before the update saw them; null for no data type.
const MediumTypeFiles* MediumFilesOf(const std::wstring& srcDir, const std::wstring& mediumExt);
// A medium directory the user chose to do without when it could not be listed: the next data type of
// the same directory is not asked about again.
void NoteMediumDirectoryIgnored(const std::wstring& srcDir);
bool IsMediumDirectoryIgnored(const std::wstring& srcDir);
// Forgets the list of the run (tests).
void ResetMediumCheck();
