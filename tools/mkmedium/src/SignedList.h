// The medium's proof of origin: the first line of MEDIUM.SUM, which names the medium, and MEDIUM.SIG,
// a detached ECDSA P-256 (SHA-256) signature over the exact bytes of MEDIUM.SUM in the DER form that
// OpenSSL writes (so `openssl dgst -sha256 -sign KEY.pem -out MEDIUM.SIG MEDIUM.SUM` makes the same
// kind of file). The update program checks it with the public keys built into it.
#pragma once

#include <string>

#include "FileIo.h"

namespace mkmedium {

constexpr const char* kSignatureName = "MEDIUM.SIG";

// The list's first line with its CR LF, from the medium's SETUP.LST ([Setup] Title and AppVersion)
// and the build date (SOURCE_DATE_EPOCH when set, so that two builds of the same inputs agree; else
// today, in UTC); empty values where SETUP.LST lacks them. A MediumError when a value cannot stand in
// the line.
std::string ListHeaderText(const fs::path& mediumDir);

// Writes mediumDir/MEDIUM.SIG over the bytes of mediumDir/MEDIUM.SUM with the PEM private key (a
// P-256 key; any other is refused), and checks the signature it made before it writes it. Only the
// Linux build has the cryptography (OpenSSL); elsewhere a MediumError says so.
void SignMedium(const fs::path& keyFile, const fs::path& mediumDir);

// After the list was written anew its old signature vouches for other bytes: it is removed, so that
// the medium reads as unsigned until it is signed again. True when there was one.
bool RemoveStaleSignature(const fs::path& mediumDir);

}  // namespace mkmedium
