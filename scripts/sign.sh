#!/usr/bin/env bash
# Signs KUPDATE.EXE and KUSUPP.DLL (or any Windows binaries) with Authenticode, SHA-256, in place, with
# Debian's osslsigncode, and verifies every file it signed. The elevation prompt then names the
# publisher of the certificate instead of "unknown publisher".
#
#   scripts/sign.sh --cert CERT.pem --key KEY.pem [--pass-file FILE] [--timestamp URL] FILE...
#   scripts/sign.sh --pkcs12 CERT.p12 [--pass-file FILE] [--timestamp URL] FILE...
#   scripts/sign.sh --verify [--ca CA.pem] FILE...
#   scripts/sign.sh --make-test-cert DIR     (DIR/cert.pem and DIR/key.pem: a throwaway self-signed
#                                             code-signing certificate, for the tests only)
#
# --timestamp is for releases: a timestamp server's countersignature keeps the signature valid after the
# certificate expires. KUSUPP.DLL must be signed before KUPDATE.EXE is linked, since the program holds
# the digest of the library it was built with: the build does that when KU_SIGN_CERT is set (README,
# "Signed releases"); a library signed afterwards is refused as a damaged medium.
set -euo pipefail
usage() { sed -n '2,16s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2; }
die() { echo "sign.sh: $*" >&2; exit 1; }
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/deps.sh installs it)"

cert="" key="" pkcs12="" pass="" timestamp="" ca="" mode=sign files=()
while [ $# -gt 0 ]; do
  case $1 in
    --cert) cert=${2:?}; shift 2 ;;
    --key) key=${2:?}; shift 2 ;;
    --pkcs12) pkcs12=${2:?}; shift 2 ;;
    --pass-file) pass=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --ca) ca=${2:?}; shift 2 ;;
    --verify) mode=verify; shift ;;
    --make-test-cert) mode=make; files=("${2:?}"); shift 2 ;;
    -h|--help) usage ;;
    -*) die "unknown option $1" ;;
    *) files+=("$1"); shift ;;
  esac
done
[ ${#files[@]} -gt 0 ] || usage

if [ $mode = make ]; then
  dir=${files[0]}
  mkdir -p "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -days 7 -keyout "$dir/key.pem" -out "$dir/cert.pem" \
      -subj "/CN=KUpdate THROWAWAY TEST signer" -addext "extendedKeyUsage=codeSigning" \
      -addext "keyUsage=digitalSignature" >/dev/null 2>&1 || die "openssl could not make the test certificate"
  echo "sign.sh: throwaway test certificate $dir/cert.pem (key $dir/key.pem)"
  exit 0
fi

verify() {
  local f=$1 args=(verify -in "$f")
  [ -n "$ca" ] && args+=(-CAfile "$ca")
  osslsigncode "${args[@]}" >"$f.verify.log" 2>&1 || { cat "$f.verify.log" >&2; die "$f does not verify"; }
  rm -f "$f.verify.log"
  echo "sign.sh: $f verified"
}

if [ $mode = verify ]; then
  for f in "${files[@]}"; do verify "$f"; done
  exit 0
fi

args=(sign -h sha256 -n "Kestroval Update")
if [ -n "$pkcs12" ]; then
  args+=(-pkcs12 "$pkcs12")
else
  [ -n "$cert" ] && [ -n "$key" ] || die "give --cert and --key, or --pkcs12"
  args+=(-certs "$cert" -key "$key")
  # A self-signed certificate is its own authority for the check after signing.
  [ -n "$ca" ] || ca=$cert
fi
[ -n "$pass" ] && args+=(-readpass "$pass")
[ -n "$timestamp" ] && args+=(-ts "$timestamp")
for f in "${files[@]}"; do
  [ -f "$f" ] || die "no file $f"
  rm -f "$f.signed"
  osslsigncode "${args[@]}" -in "$f" -out "$f.signed" >"$f.sign.log" 2>&1 || { cat "$f.sign.log" >&2; rm -f "$f.signed"; die "cannot sign $f"; }
  rm -f "$f.sign.log"
  mv -f "$f.signed" "$f"
  echo "sign.sh: $f signed"
  verify "$f"
done
