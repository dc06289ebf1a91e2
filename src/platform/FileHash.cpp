#include "platform/FileHash.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/Scoped.h"
#include "platform/SystemLibraries.h"

namespace {

// The entry points of bcrypt.dll that the hashing needs.
struct HashService {
    decltype(&BCryptOpenAlgorithmProvider) open = nullptr;
    decltype(&BCryptGetProperty) getProperty = nullptr;
    decltype(&BCryptCreateHash) createHash = nullptr;
    decltype(&BCryptHashData) hashData = nullptr;
    decltype(&BCryptFinishHash) finishHash = nullptr;
    decltype(&BCryptDestroyHash) destroyHash = nullptr;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    DWORD objectLength = 0;
    bool ready = false;
};

template <typename F>
bool Resolve(HMODULE module, const char* name, F& target) {
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return target != nullptr;
}

// Loaded once and kept for the run; the algorithm handle is shared by every hash.
HashService& Service() {
    static HashService s = [] {
        HashService h;
        HMODULE module = LoadSystemLibrary(L"bcrypt.dll");
        if (!module) return h;
        if (!Resolve(module, "BCryptOpenAlgorithmProvider", h.open) ||
            !Resolve(module, "BCryptGetProperty", h.getProperty) ||
            !Resolve(module, "BCryptCreateHash", h.createHash) || !Resolve(module, "BCryptHashData", h.hashData) ||
            !Resolve(module, "BCryptFinishHash", h.finishHash) || !Resolve(module, "BCryptDestroyHash", h.destroyHash))
            return h;
        if (!BCRYPT_SUCCESS(h.open(&h.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return h;
        ULONG got = 0;
        if (!BCRYPT_SUCCESS(h.getProperty(h.algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&h.objectLength),
                                          sizeof h.objectLength, &got, 0)))
            return h;
        h.ready = true;
        return h;
    }();
    return s;
}

// One hash in progress; destroyed with its object buffer.
class Hash {
public:
    Hash() : object_(Service().objectLength) {
        HashService& s = Service();
        if (s.ready && !BCRYPT_SUCCESS(s.createHash(s.algorithm, &handle_, object_.data(),
                                                    static_cast<ULONG>(object_.size()), nullptr, 0, 0)))
            handle_ = nullptr;
    }
    ~Hash() {
        if (handle_) Service().destroyHash(handle_);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    bool Ok() const { return handle_ != nullptr; }
    bool Add(const void* data, size_t size) {
        return BCRYPT_SUCCESS(Service().hashData(handle_, static_cast<PUCHAR>(const_cast<void*>(data)),
                                                 static_cast<ULONG>(size), 0));
    }
    std::string HexDigest() {
        UCHAR digest[32];
        if (!BCRYPT_SUCCESS(Service().finishHash(handle_, digest, sizeof digest, 0))) return {};
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (UCHAR byte : digest) {
            text.push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 0xF]);
        }
        return text;
    }

private:
    std::vector<UCHAR> object_;
    BCRYPT_HASH_HANDLE handle_ = nullptr;
};

bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// Large enough that a file of a few megabytes is a handful of reads, small enough to stay in cache.
constexpr DWORD kBlock = 1u << 20;

}  // namespace

bool FileHashAvailable() { return Service().ready; }

FileHashResult HashFileSha256(const std::wstring& path, uint64_t expectedSize,
                              const std::function<void(uint64_t bytesRead)>& progress) {
    using Outcome = FileHashResult::Outcome;
    FileHashResult result;
    if (!FileHashAvailable()) {
        result.outcome = Outcome::NoService;
        return result;
    }
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        result.outcome = IsMissingError(GetLastError()) ? Outcome::Missing : Outcome::Unreadable;
        return result;
    }
    Hash hash;
    if (!hash.Ok()) {
        result.outcome = Outcome::NoService;
        return result;
    }
    // The size comes from the reads themselves: each asks for one byte more than the list leaves, so a
    // short read ends the file and a longer one shows it is not the listed file. One open, one read and
    // one close for a small file; every other request would be paid thousands of times per medium.
    static std::vector<char> buffer(kBlock);
    uint64_t read = 0;
    for (;;) {
        const uint64_t left = expectedSize - read;  // never below zero: a longer file stops the loop
        const DWORD want = static_cast<DWORD>(left < kBlock ? left + 1 : kBlock);
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer.data(), want, &got, nullptr)) return result;
        if (got > left) {
            result.outcome = Outcome::OtherSize;
            result.size = read + got;
            return result;
        }
        if (got == 0) break;
        if (!hash.Add(buffer.data(), got)) return result;
        read += got;
        if (progress) progress(read);
        if (got < want && read == expectedSize) break;
    }
    result.size = read;
    if (read != expectedSize) {
        result.outcome = Outcome::OtherSize;
        return result;
    }
    result.sha256 = hash.HexDigest();
    result.outcome = result.sha256.empty() ? Outcome::Unreadable : Outcome::Hashed;
    return result;
}

WholeFileRead ReadWholeFile(const std::wstring& path, std::string& bytes) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return IsMissingError(GetLastError()) ? WholeFileRead::Missing : WholeFileRead::Failed;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return WholeFileRead::Failed;
        if (got == 0) return WholeFileRead::Read;
        bytes.append(buffer, got);
    }
}

std::string HashBytesSha256(const void* data, size_t size) {
    Hash hash;
    if (!hash.Ok() || !hash.Add(data, size)) return {};
    return hash.HexDigest();
}
