// Digests and HMACs through OpenSSL, with a context that lives for the call only.
#include "EngineCore/LowLevel/Core/Digests/OpenSSLDigest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "EngineCore/LowLevel/Core/Digests/Md5.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kNames[] = {"MD5", "SHA1"};

// Fetched once and kept: the lookup EVP_md5() and EVP_sha1() leave to every call costs as much as
// hashing a short text. They stay the fallback should the fetch have failed.
const EVP_MD* DigestMethod(OpenSSLDigest::Algorithm algorithm) {
    if (algorithm == OpenSSLDigest::kMD5) {
        static EVP_MD* const sMethod = EVP_MD_fetch(nullptr, kNames[OpenSSLDigest::kMD5], nullptr);
        return sMethod ? sMethod : EVP_md5();
    }
    static EVP_MD* const sMethod = EVP_MD_fetch(nullptr, kNames[OpenSSLDigest::kSHA1], nullptr);
    return sMethod ? sMethod : EVP_sha1();
}

EVP_MAC* HMACMethod() {
    static EVP_MAC* const sMethod = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return sMethod;
}

String HexText(const unsigned char* digest, unsigned int length) {
    char hex[2 * EVP_MAX_MD_SIZE + 1];
    Md5::MD5make_digest_ex(hex, digest, static_cast<int>(length));
    return String(hex);
}

}  // namespace

String OpenSSLDigest::Compute(Algorithm algorithm, const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(data, size, digest, &length, DigestMethod(algorithm), nullptr)) {
        Log::WarningF(Log::kCategoryDebug, "Cannot compute an %s digest", kNames[algorithm]);
        return String();
    }
    return HexText(digest, length);
}

String OpenSSLDigest::ComputeHMAC(Algorithm algorithm, const void* key, size_t keySize, const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    // A failed fetch leaves no method to make a context from.
    EVP_MAC_CTX* context = HMACMethod() ? EVP_MAC_CTX_new(HMACMethod()) : nullptr;
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(kNames[algorithm]), 0),
        OSSL_PARAM_construct_end()};
    const bool ok = context && EVP_MAC_init(context, static_cast<const unsigned char*>(key), keySize, parameters) &&
                    EVP_MAC_update(context, static_cast<const unsigned char*>(data), size) &&
                    EVP_MAC_final(context, digest, &length, sizeof(digest));
    EVP_MAC_CTX_free(context);
    if (!ok) {
        Log::WarningF(Log::kCategoryDebug, "Cannot compute an HMAC-%s", kNames[algorithm]);
        return String();
    }
    return HexText(digest, static_cast<unsigned int>(length));
}

}  // namespace EngineCore
}  // namespace Velmora
