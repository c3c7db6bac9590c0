#!/usr/bin/env bash
# Makes the certificates of the plug-in signing tests in the folder given (the tests run it into a
# temporary folder):
#   root.pem          a root authority
#   intermediate.pem  a code-signing authority that the root signed
#   leaf.pem          a code-signing certificate that the intermediate signed
#   expired.pem       the same kind of certificate, valid only in 2000
#   selfsigned.pem    a self-signed certificate
#   stranger.pem      a code-signing certificate of another root, which no store holds
#   server.pem        a web server's certificate that the intermediate signed
#   store.pem         the trust store: the root and the intermediate
# Each certificate's key is beside it (.key). Keys are RSA 1024, so that signatures take 128 bytes.
set -euo pipefail
cd "$1"

cat > ca.ext <<'END'
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
END
cat > leaf.ext <<'END'
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
END
cat > server.ext <<'END'
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
END
# openssl ca is the command that sets arbitrary validity dates.
cat > ca.cnf <<'END'
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
new_certs_dir = .
serial = serial.txt
default_md = sha256
policy = any_name
unique_subject = no
x509_extensions = leaf_ext
[any_name]
countryName = optional
organizationName = optional
commonName = supplied
[leaf_ext]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
END
: > index.txt
echo 1000 > serial.txt

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$1.key" 2> /dev/null; }
# self-signed NAME SUBJECT EXTENSIONS
self_signed() {
  key "$1"
  openssl req -x509 -new -key "$1.key" -subj "$2" -days 3650 -sha256 -extensions ext \
    -config <(printf '[req]\ndistinguished_name = dn\n[dn]\n[ext]\n'; cat "$3") -out "$1.pem"
}
# issued NAME SUBJECT ISSUER EXTENSIONS SERIAL
issued() {
  key "$1"
  openssl req -new -key "$1.key" -subj "$2" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -set_serial "$5" -days 3650 -sha256 \
    -extfile "$4" -out "$1.pem" 2> /dev/null
}

self_signed root "/C=FR/O=Velmora Tests/CN=Velmora Test Root" ca.ext
issued intermediate "/C=FR/O=Velmora Tests/CN=Velmora Test Code Signing CA" root ca.ext 2
issued leaf "/C=FR/O=Velmora Plug-in Makers/CN=Net Plug-in" intermediate leaf.ext 3
key expired
openssl req -new -key expired.key -subj "/C=FR/O=Velmora Plug-in Makers/CN=Old Plug-in" -out expired.csr
openssl ca -batch -config ca.cnf -cert intermediate.pem -keyfile intermediate.key -in expired.csr \
  -out expired.pem -notext -startdate 20000101000000Z -enddate 20001231000000Z 2> /dev/null
self_signed selfsigned "/C=FR/O=Nobody/CN=Self-Signed Plug-in" leaf.ext
self_signed stranger_root "/C=FR/O=Elsewhere/CN=Other Root" ca.ext
issued stranger "/C=FR/O=Elsewhere/CN=Stranger Plug-in" stranger_root leaf.ext 4
issued server "/C=FR/O=Velmora Tests/CN=localhost" intermediate server.ext 5
cat root.pem intermediate.pem > store.pem
