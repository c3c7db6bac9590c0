#!/usr/bin/env bash
# Makes the certificates of the https request tests in the folder given (the build runs it):
#   ca.pem          an authority that the tests trust through the network manager's CA file
#   leaf.pem        a server certificate for localhost and 127.0.0.1 that the authority signed
#   wrongname.pem   a server certificate for another name that the authority signed
#   selfsigned.pem  a server certificate for localhost and 127.0.0.1 signed by its own key
# Each certificate's key is beside it (.key); keys are P-256.
set -euo pipefail
cd "$1"

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key" 2>/dev/null; }

key ca
openssl req -x509 -new -key ca.key -subj "/CN=Velmora Test Authority" -days 3650 -out ca.pem \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"

# server NAME SUBJECT_ALT_NAMES: a server certificate that the authority signs.
server() {
    key "$1"
    openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr"
    printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$2" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -extfile "$1.ext" \
        -out "$1.pem" 2>/dev/null
}
server leaf "DNS:localhost,IP:127.0.0.1"
server wrongname "DNS:elsewhere.invalid"

key selfsigned
openssl req -x509 -new -key selfsigned.key -subj "/CN=localhost" -days 3650 -out selfsigned.pem \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1"
