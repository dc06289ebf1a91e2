// One file type of one data directory brought up to date from the medium, and the directory walks
// the backup shares with it.
#include <windows.h>

#include <cstdint>
#include <limits>

#include "actions/Actions.h"
#include "dataupdate/AttemptStep.h"
#include "dataupdate/DataUpdate.h"
#include "dialogs/Dialogs.h"
#include "dialogs/frmCopy.h"
#include "driver/RunContext.h"
#include "install/CopyInstall.h"
#include "install/VersionInstall.h"
#include "platform/Messages.h"
#include "platform/Utils.h"
#include "text/Text.h"

namespace {

// The caption of the one box this module shows directly instead of through ShowMessage. It is the
// program's own title, fixed like a compiled-in project title, so it stays the same whatever the
// executable on the medium was renamed to.
const wchar_t kProgramTitle[] = L"KUPDATE";

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

// What the medium and the installation count as files: directories, hidden and system files are
// none of the update's business.
bool IsNormalFile(DWORD attributes) {
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// abc.pr_ and abc.b.pr_ both belong to abc.
std::wstring BaseName(const std::wstring& name) { return name.substr(0, name.find(L'.')); }

bool PlainCopy(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// The file's length in bytes; -1 when it cannot be read (no such file, or a directory).
int64_t FileLength(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// The progress count is a signed 32-bit number: a file that does not fit, or a sum that would leave
// the range, leaves the count as it was.
void AddToBytesDone(int64_t length) {
    if (length > std::numeric_limits<int32_t>::max()) return;
    int64_t sum = static_cast<int64_t>(Ctx().BytesDone) + (length < 0 ? -1 : length);
    if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) return;
    Ctx().BytesDone = static_cast<int32_t>(sum);
}

}  // namespace

std::vector<std::wstring>& FileList() {
    static std::vector<std::wstring> names(1);
    return names;
}

void getfiles(std::wstring& curDirPath, const std::wstring& MyFilter) {
    if (curDirPath.empty() || curDirPath.back() != L'\\') curDirPath.push_back(L'\\');
    std::vector<std::wstring>& list = FileList();
    list.assign(1, std::wstring());
    try {
        WIN32_FIND_DATAW found;
        FindHandle search(FindFirstFileW((curDirPath + MyFilter).c_str(), &found));
        if (!search.Valid()) return;
        do {
            if (!IsNormalFile(found.dwFileAttributes)) continue;
            YieldToEvents();
            list.emplace_back(found.cFileName);
        } while (FindNextFileW(search.Get(), &found));
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
        // The names found so far stay.
    }
}

void collect_inSrc_andCopy_toDest(const std::wstring& SrcDir, const std::wstring& DestDir, const std::wstring& backdir,
                                  std::wstring filext, std::wstring filex_) {
    std::wstring srcDir = SrcDir;
    AttemptStep([&] { getfiles(srcDir, L"*" + filex_); });
    // By index and re-checked every time: the list belongs to the whole program.
    for (size_t i = 1; i < FileList().size(); ++i) {
        std::wstring base;
        std::wstring installed;
        AttemptStep([&] {
            base = BaseName(FileList()[i]);
            installed = DestDir + base + filext;
        });
        if (!Ctx().SkipBackup)
            AttemptStep([&] {
                const std::wstring saved = backdir + base + filext;
                if (PlainCopy(installed, saved)) OfferSavedCopy(installed, saved);
            });
        AttemptStep([&] { BeginLogAction(L"PrivateFile", L"\"" + installed + L"\""); });
        // A copy that failed outright is as good as one that reported failure: the user hears of it.
        bool copied = false;
        AttemptStep([&] { copied = CopyInstallFile(srcDir, DestDir, base + filex_, base + filext); });
        if (!copied)
            AttemptStep([&] {
                ShowPlainMessageBox(FormatText(L"resCANTWRITE") + L" " + base + filext, kIconExclamation,
                                    kProgramTitle);
            });
        AttemptStep([&] { myStatusUpdate(installed); });
        AttemptStep([] { YieldToEvents(); });
    }
}

void collect_inSrc_andCopyAll_toDest(const std::wstring& FromDir, const std::wstring& ToDir) {
    std::wstring fromDir = FromDir;
    AttemptStep([&] { getfiles(fromDir, L"*.*"); });
    for (size_t i = 1; i < FileList().size(); ++i)
        AttemptStep([&] { PlainCopy(fromDir + FileList()[i], ToDir + FileList()[i]); });
}

void myStatusUpdate(const std::wstring& fullfil_N_path) {
    RunContext& c = Ctx();
    AttemptStep([&] { AddToBytesDone(FileLength(fullfil_N_path)); });
    AttemptStep([&] { SetCopyDialogFile(fullfil_N_path); });
    AttemptStep([&c] {
        // Nothing expected gives a quotient that is no number (or infinite); the bar then keeps what
        // it shows rather than printing nonsense.
        if (c.BytesExpected == 0) return;
        float fraction = static_cast<float>(static_cast<double>(c.BytesDone) / static_cast<double>(c.BytesExpected));
        UpdateStatusBar(CopyDialogStatusPicture(), fraction);
    });
    AttemptStep([] { BringCopyDialogToFront(); });
    AttemptStep([] { YieldToEvents(); });
}
