#include "SignedList.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "IniText.h"
#include "core/MediumListHeader.h"

#ifdef MKMEDIUM_HAVE_OPENSSL
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#endif

namespace mkmedium {

namespace {

const char kProduct[] = "Kestroval";

std::string BuildDate()
{
    std::time_t when = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        if (end == epoch || *end != '\0' || value < 0)
            throw MediumError(std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + epoch);
        when = static_cast<std::time_t>(value);
    }
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &when);
#else
    gmtime_r(&when, &utc);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

#ifdef MKMEDIUM_HAVE_OPENSSL
std::string OpenSslError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0) return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}
#endif

}  // namespace

std::string ListHeaderText(const fs::path& mediumDir)
{
    const fs::path setupList = mediumDir / "SETUP.LST";
    MediumListHeader header;
    header.product = kProduct;
    // A medium without them is still listed: the program names what SETUP.LST lacks in its own words.
    std::error_code ec;
    if (fs::is_regular_file(setupList, ec)) {
        const IniText ini(ReadFileBytes(setupList), DisplayPath(setupList));
        header.title = ini.Value("Setup", "Title").value_or("");
        header.version = ini.Value("Setup", "AppVersion").value_or("");
    }
    header.built = BuildDate();
    const std::string line = FormatMediumListHeader(header);
    if (line.empty())
        throw MediumError(DisplayPath(setupList) +
                          ": [Setup] Title and AppVersion may hold no tab or control character: they stand in the "
                          "first line of MEDIUM.SUM");
    return line + "\r\n";
}

bool RemoveStaleSignature(const fs::path& mediumDir)
{
    std::error_code ec;
    return fs::remove(mediumDir / kSignatureName, ec);
}

#ifdef MKMEDIUM_HAVE_OPENSSL
void SignMedium(const fs::path& keyFile, const fs::path& mediumDir)
{
    const fs::path listPath = mediumDir / "MEDIUM.SUM";
    std::error_code ec;
    if (!fs::is_regular_file(listPath, ec))
        throw MediumError(DisplayPath(listPath) + " does not exist: build the medium or run 'mkmedium sum' first");
    const Bytes list = ReadFileBytes(listPath);
    const Bytes keyText = ReadFileBytes(keyFile);

    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) throw MediumError(DisplayPath(keyFile) + " holds no PEM private key (" + OpenSslError() + ")");
    char group[64] = {};
    size_t groupLength = 0;
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC ||
        !EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength) ||
        std::string(group) != "prime256v1")
        throw MediumError(DisplayPath(keyFile) + " is not an ECDSA P-256 (prime256v1) key, the only kind the update "
                          "program checks");

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, list.data(), list.size()) != 1)
        throw MediumError("cannot sign " + DisplayPath(listPath) + " (" + OpenSslError() + ")");
    Bytes signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, list.data(), list.size()) != 1)
        throw MediumError("cannot sign " + DisplayPath(listPath) + " (" + OpenSslError() + ")");
    signature.resize(length);

    // A signature that does not verify with the key's own public half would only be found by the
    // program, on the user's machine.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> check(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!check || EVP_DigestVerifyInit(check.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestVerify(check.get(), signature.data(), signature.size(), list.data(), list.size()) != 1)
        throw MediumError("the signature made for " + DisplayPath(listPath) + " does not verify (" + OpenSslError() + ")");
    WriteFileBytes(mediumDir / kSignatureName, signature);
}
#else
void SignMedium(const fs::path&, const fs::path&)
{
    throw MediumError("this build of mkmedium cannot sign: signing needs the Linux build, made with OpenSSL "
                      "(scripts/build-native-tools.sh), or openssl dgst -sha256 -sign KEY.pem -out MEDIUM.SIG MEDIUM.SUM");
}
#endif

}  // namespace mkmedium
