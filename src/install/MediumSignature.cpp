#include "install/MediumSignature.h"

#include <cstring>

#include "runstate/RunContext.h"
#include "runstate/RunExit.h"
#include "install/MediumCheck.h"
#include "platform/CaseRules.h"
#include "platform/FileHash.h"
#include "platform/FileOps.h"
#include "platform/HeldSource.h"
#include "core/MediumListHeader.h"
#include "core/MediumNames.h"
#include "runstate/Messages.h"
#include "platform/SignatureCheck.h"
#include "text/Text.h"

namespace {

const wchar_t kListName[] = L"MEDIUM.SUM";
const wchar_t kSignatureName[] = L"MEDIUM.SIG";
// A DER signature of P-256 is at most 72 bytes; anything much longer is not one.
constexpr size_t kSignatureAtMost = 256;

struct HeldFiles {
    HeldSource list;
    HeldSource setupList;
    HeldSource languageFile;
};

HeldFiles& Held() { return PerRun<HeldFiles>(); }

bool HexDigest(const std::string& hex, uint8_t out[32]) {
    if (hex.size() != 64) return false;
    auto value = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    for (size_t i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>((value(hex[2 * i]) << 4) | value(hex[2 * i + 1]));
    return true;
}

// What the signed list says of the run's first two files, and whether it is a list at all.
struct ListFacts {
    bool readable = false;
    bool headerFits = false;  // a header for this product on the first line
    bool malformed = false;
    const ManifestEntry* Find(const std::wstring& relative) const {
        for (const ManifestEntry& e : entries)
            if (EqualsNoCase(e.path, relative)) return &e;
        return nullptr;
    }
    std::vector<ManifestEntry> entries;  // only those of the files asked for
};

ListFacts ReadListFacts(const std::wstring& path, const std::vector<std::wstring>& wanted) {
    ListFacts facts;
    ManifestReader reader(nullptr);
    const std::string product = ToUtf8Bytes(Run().settings.ProductName);
    const WholeFileRead read = ReadFileLines(path, kMaxManifestLineBytes, [&](const std::string& line, bool) {
        if (reader.LineNumber() == 0) {
            std::string first = line;
            if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
            if (!first.empty() && first.back() == '\r') first.pop_back();
            MediumListHeader header;
            facts.headerFits = ParseMediumListHeader(first, header) && header.product == product;
            if (!facts.headerFits || !reader.TakeHeader(line)) return false;
            return true;
        }
        ManifestEntry entry;
        if (!reader.Take(line, entry)) {
            facts.malformed = true;
            return false;
        }
        for (const std::wstring& w : wanted)
            if (EqualsNoCase(entry.path, w)) facts.entries.push_back(entry);
        return true;
    });
    facts.readable = read == WholeFileRead::Read;
    return facts;
}

// Holds the medium file and compares it with its entry; false when it is not listed or differs.
bool HoldAsListed(const ListFacts& facts, const std::wstring& relative, HeldSource& held) {
    const ManifestEntry* e = facts.Find(relative);
    held = HoldSource(Run().settings.SourceDir + relative, false);
    return e && held.Valid() && held.size == e->size && held.sha256 == e->sha256;
}

// The user's No or Cancel, before SETUP.LST may be read: the closing message names the product
// instead of the medium's title.
// The titles are the start-up's, which has not read them yet; this end alone sets them in its place.
void EndBeforeTrust() {
    RunSettings& settings = SettingsToWrite();
    if (settings.AppTitle.empty()) settings.AppTitle = settings.ProductName;
    if (settings.SetupTitle.empty()) settings.SetupTitle = FormatText(L"resSETUP", {{L"|1", settings.AppTitle}});
    ExitUpdate(Run().windows.MainWindow, ExitReason::UserChoseToQuit);
}

}  // namespace

MediumOrigin CheckMediumOrigin(std::vector<std::wstring>& damaged) {
    const RunContext& c = Run();
    HeldFiles& held = Held();
    held = HeldFiles{};
    damaged.clear();
    auto refuse = [&](std::initializer_list<std::wstring> names) {
        damaged.assign(names);
        held = HeldFiles{};
        return MediumOrigin::Damaged;
    };

    // Its size first, read no further than that shows: a medium may hold anything under the name.
    const std::wstring signaturePath = c.settings.SourceDir + kSignatureName;
    const FileHashResult sized = HashFileSha256(signaturePath, kSignatureAtMost, nullptr);
    if (sized.outcome == FileHashResult::Outcome::Missing) return MediumOrigin::Unsigned;
    if (sized.outcome == FileHashResult::Outcome::Unreadable || sized.size > kSignatureAtMost)
        return refuse({kSignatureName});
    std::string signature;
    switch (ReadWholeFile(signaturePath, signature, OthersMay::Read, kSignatureAtMost)) {
    case WholeFileRead::Missing:
    case WholeFileRead::Failed:
    case WholeFileRead::TooLarge: return refuse({kSignatureName});
    case WholeFileRead::Read: break;
    }
    if (signature.size() > kSignatureAtMost) return refuse({kSignatureName});

    // Read once through the handle that then stays open: the bytes the signature is checked against
    // are the bytes every later reading of the list gets.
    held.list = HoldSource(c.settings.SourceDir + kListName, false);
    uint8_t digest[32];
    if (!held.list.Valid() || !HexDigest(held.list.sha256, digest)) return refuse({kListName});
    switch (CheckTrustedSignature(digest, signature)) {
    case SignatureVerdict::Malformed: return refuse({kSignatureName});
    case SignatureVerdict::NotTrusted: return refuse({kListName, kSignatureName});
    case SignatureVerdict::Trusted: break;
    }

    const std::wstring setupList = L"SETUP.LST";
    const std::wstring languageFile = c.settings.LanguageFileName;
    const ListFacts facts = ReadListFacts(c.settings.SourceDir + kListName, {setupList, languageFile});
    if (!facts.readable || !facts.headerFits || facts.malformed) return refuse({kListName});
    if (!HoldAsListed(facts, setupList, held.setupList)) damaged.push_back(setupList);
    if (!HoldAsListed(facts, languageFile, held.languageFile)) damaged.push_back(languageFile);
    if (!damaged.empty()) {
        held = HeldFiles{};
        return MediumOrigin::Damaged;
    }
    // The texts were read before the signature could be checked; read again, now that the file is
    // held, they are the listed bytes.
    LoadLanguageTexts();
    return MediumOrigin::Signed;
}

void CheckMediumSignature() {
    const RunContext& c = Run();
    for (;;) {
        std::vector<std::wstring> damaged;
        switch (CheckMediumOrigin(damaged)) {
        case MediumOrigin::Signed: return;
        case MediumOrigin::Unsigned:
            if (ShowMessage(FormatText(L"resUNSIGNED", {{L"|1", c.settings.SourceDir}}),
                            kIconExclamation | kStyleYesNo | kDefaultButton2, c.settings.MessageTitle) == kAnswerYes)
                return;
            EndBeforeTrust();
            return;
        case MediumOrigin::Damaged:
            if (ShowMessage(MediumDamagedMessage(c.settings.SourceDir, damaged), kExclamationRetryCancel, c.settings.MessageTitle) !=
                kAnswerRetry)
                EndBeforeTrust();
            break;
        }
    }
}

void ResetMediumSignature() { Held() = HeldFiles{}; }
