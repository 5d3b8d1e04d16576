#!/usr/bin/env bash
# Throw-away test CA and one server certificate for every local TLS peer the tests and the
# run command start (the service double and the SIP registrar). The app trusts ca.pem through
# the ZTL_EXTRA_CA_FILE build setting; nothing here is used by a production build.
# Usage: tests/pki/mkpki.sh OUTDIR   -> OUTDIR/{ca.pem,ca.key,server.pem,server.key}
set -euo pipefail
out=${1:?usage: mkpki.sh OUTDIR}
mkdir -p "$out"
cd "$out"
[ -s ca.pem ] && [ -s server.pem ] && [ -s server.key ] && exit 0
umask 077
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
  -subj "/CN=Zentaloop local test CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
  -keyout server.key -out server.csr 2>/dev/null
cat > server.ext <<EXT
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth,clientAuth
subjectAltName=DNS:localhost,DNS:sip.rig.test,DNS:rig.test,IP:127.0.0.1,IP:::1
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 \
  -sha256 -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 644 ca.pem server.pem
