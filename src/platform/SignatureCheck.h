#pragma once
// ECDSA P-256 signatures over SHA-256 digests, checked with the platform's cryptography (bcrypt,
// delay-loaded from the system directory like every other system library, so loaded once per run).
// A medium's MEDIUM.SIG is the signature as OpenSSL writes it (DER); the platform takes r||s.
#include <cstddef>
#include <cstdint>
#include <string>

// The DER form (SEQUENCE of two positive INTEGERs, each at most 32 bytes once its leading zeros are
// dropped) into r||s, each left-padded to 32 bytes. False for anything else, trailing bytes included.
bool DerSignatureToRaw(const std::string& der, uint8_t rs[64]);

// Whether rs is a signature of the digest by the public point xy (X||Y, 32 bytes each). False as well
// when the platform cannot check it.
bool VerifyP256(const uint8_t xy[64], const uint8_t digest[32], const uint8_t rs[64]);

// The public points the build trusts (KU_TRUSTED_KEYS, generated into the program).
size_t TrustedKeyCount();
const uint8_t* TrustedKey(size_t index);

// Whether the DER signature of the digest was made by one of the trusted keys.
enum class SignatureVerdict { Trusted, NotTrusted, Malformed };
SignatureVerdict CheckTrustedSignature(const uint8_t digest[32], const std::string& der);
