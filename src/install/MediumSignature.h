#pragma once
// Who made the medium. MEDIUM.SUM proves that a medium is whole, not who made it: anyone who can
// change a downloaded medium folder can write the list anew. So the builder signs the list's exact
// bytes (MEDIUM.SIG, ECDSA P-256 over SHA-256, the DER form OpenSSL writes) with the vendor's key, and
// the program checks that signature with the public keys built into it (KU_TRUSTED_KEYS) before it
// reads anything of the medium but the list, the signature and the chosen language file.
//
// Once the signature holds, the list is held open with read sharing only for the rest of the run, so
// every later reading of it (the check of the whole medium in the copy dialog, the install's compare
// of each file) reads the signed bytes; SETUP.LST and the language file, the two files the run reads
// before that check, are held as well and compared with the list right here, and the texts are read
// again from the held file.
#include <string>
#include <vector>

// What the signature check found.
enum class MediumOrigin {
    Signed,    // signed by a trusted key; SETUP.LST and the language file are as listed
    Unsigned,  // no MEDIUM.SIG
    Damaged,   // a bad or untrusted signature, a list that does not match it, or a file that does not match the list
};

// One check of the medium below SourceDir; `damaged` gets the relative paths to name when Damaged.
MediumOrigin CheckMediumOrigin(std::vector<std::wstring>& damaged);

// The step of the run, right after the language check: a damaged medium is named with Retry and
// Cancel (Cancel ends the run as the user's quit); an unsigned one gets one question, No the default,
// and No ends the run. Nothing has changed by then.
void CheckMediumSignature();

// Lets go of the held files (tests).
void ResetMediumSignature();
