// Certificates and signatures of native plug-ins: whether a PEM certificate chains to the trust
// store, whether a signature over data was made with the certificate's key (SHA-1), and the
// certificate's printed description.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Buffer;

class CodeSigning {
public:
    // The PEM bundle of trusted authorities (roots and intermediate code-signing authorities).
    // Empty by default: with no store no certificate verifies.
    static void SetTrustStorePath(const String& path);
    static const String& GetTrustStorePath() { return sTrustStorePath; }

    // The text must be one PEM certificate, ending right after its end marker, that the trust
    // store vouches for. Expired certificates (anywhere in the chain) and a self-signed
    // certificate outside the store pass only when allowed; any other fault is logged.
    static bool ValidateCertificate(const String& certificate, bool allowExpired, bool allowSelfSigned);
    // Whether signature is the certificate key's signature of the SHA-1 digest of data.
    // A failure logs OpenSSL's reasons.
    static bool ValidateSignature(const String& certificate, const Buffer& signature, const Buffer& data);
    // The same check logging nothing, for callers that try more than one form of a signature and
    // report the outcome themselves.
    static bool CheckSignature(const String& certificate, const Buffer& signature, const Buffer& data);
    // The description "openssl x509 -text -noout" prints; empty for a text that is not exactly one
    // PEM certificate.
    static String GetCertificateInfos(const String& certificate);

private:
    static String sTrustStorePath;
};

}  // namespace EngineCore
}  // namespace Velmora
