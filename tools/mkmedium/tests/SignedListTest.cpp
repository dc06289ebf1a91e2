// The list's first line as the builder writes it, and the signature of the list: made over its exact
// bytes, checked with the key's public half, refused with a key the program cannot check, and removed
// when the list is written anew.
#include "SignedList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "Manifest.h"
#include "TestBytes.h"

#ifdef MKMEDIUM_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/pem.h>
#endif

namespace mkmedium {
namespace {

// Empty `value`: the variable is removed.
void SetEnvironment(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}

const fs::path kKeys = fs::path(MKMEDIUM_SOURCE_DIR) / ".." / ".." / "tests" / "keys";

class SignedList : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("mkmedium-sign-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_ / "data");
        WriteFileBytes(dir_ / "SETUP.LST", FromText("[Setup]\r\nTitle=Kestroval 3.7 Data\r\nAppVersion=3.7\r\n"));
        WriteFileBytes(dir_ / "data" / "a.wif", FromText("wind\n"));
        SetEnvironment("SOURCE_DATE_EPOCH", "1777593600");  // 2026-05-01 00:00 UTC
    }
    void TearDown() override
    {
        SetEnvironment("SOURCE_DATE_EPOCH", "");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string List() const
    {
        const Bytes bytes = ReadFileBytes(dir_ / kManifestName);
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path dir_;
};

TEST_F(SignedList, FirstLineNamesTheMediumFromItsSetupList)
{
    EXPECT_EQ(ListHeaderText(dir_), "#kupdate-medium 1\tKestroval\tKestroval 3.7 Data\t3.7\t2026-05-01\r\n");
    WriteManifestOfTree(dir_);
    EXPECT_EQ(List().rfind("#kupdate-medium 1\tKestroval\tKestroval 3.7 Data\t3.7\t2026-05-01\r\n", 0), 0u);
    // Without the values the line stays readable; a tab in one cannot stand in it.
    WriteFileBytes(dir_ / "SETUP.LST", FromText("[Setup]\r\nAddSizes=1\r\n"));
    EXPECT_EQ(ListHeaderText(dir_), "#kupdate-medium 1\tKestroval\t\t\t2026-05-01\r\n");
    WriteFileBytes(dir_ / "SETUP.LST", FromText("[Setup]\r\nTitle=A\tB\r\nAppVersion=3.7\r\n"));
    EXPECT_THROW(ListHeaderText(dir_), MediumError);
    SetEnvironment("SOURCE_DATE_EPOCH", "yesterday");
    EXPECT_THROW(ListHeaderText(dir_), MediumError);
}

TEST_F(SignedList, ListWrittenAnewLosesItsOldSignature)
{
    WriteManifestOfTree(dir_);
    WriteFileBytes(dir_ / kSignatureName, FromText("old"));
    EXPECT_TRUE(RemoveStaleSignature(dir_));
    EXPECT_FALSE(fs::exists(dir_ / kSignatureName));
    EXPECT_FALSE(RemoveStaleSignature(dir_));
}

#ifdef MKMEDIUM_HAVE_OPENSSL
bool VerifiesWith(const fs::path& publicKey, const Bytes& signature, const std::string& list)
{
    const Bytes pem = ReadFileBytes(publicKey);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = key && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(context, signature.data(), signature.size(),
                                     reinterpret_cast<const unsigned char*>(list.data()), list.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

TEST_F(SignedList, SignatureCoversTheListsExactBytes)
{
    WriteManifestOfTree(dir_);
    SignMedium(kKeys / "throwaway-test-medium-key.pem", dir_);
    const Bytes signature = ReadFileBytes(dir_ / kSignatureName);
    ASSERT_GE(signature.size(), 8u);
    EXPECT_EQ(signature[0], 0x30) << "not the DER form";
    EXPECT_TRUE(VerifiesWith(kKeys / "throwaway-test-medium-key.pub.pem", signature, List()));
    EXPECT_FALSE(VerifiesWith(kKeys / "throwaway-untrusted-key.pub.pem", signature, List()));
    std::string changed = List();
    changed[changed.size() / 2] ^= 1;
    EXPECT_FALSE(VerifiesWith(kKeys / "throwaway-test-medium-key.pub.pem", signature, changed));
}

TEST_F(SignedList, RefusesAKeyItCannotSignWithAndAMediumWithoutList)
{
    EXPECT_THROW(SignMedium(kKeys / "throwaway-test-medium-key.pem", dir_), MediumError);  // no list yet
    WriteManifestOfTree(dir_);
    EXPECT_THROW(SignMedium(kKeys / "throwaway-test-medium-key.pub.pem", dir_), MediumError);
    EVP_PKEY* p384 = EVP_EC_gen("secp384r1");
    ASSERT_NE(p384, nullptr);
    FILE* out = std::fopen((dir_ / "p384.pem").c_str(), "w");
    ASSERT_NE(out, nullptr);
    PEM_write_PrivateKey(out, p384, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    EVP_PKEY_free(p384);
    EXPECT_THROW(SignMedium(dir_ / "p384.pem", dir_), MediumError);
    EXPECT_FALSE(fs::exists(dir_ / kSignatureName));
}
#else
TEST_F(SignedList, TheWindowsBuildSaysItCannotSign)
{
    WriteManifestOfTree(dir_);
    EXPECT_THROW(SignMedium(kKeys / "throwaway-test-medium-key.pem", dir_), MediumError);
}
#endif

}  // namespace
}  // namespace mkmedium
