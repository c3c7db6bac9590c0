// CodeSigning: certificate chains, signatures and descriptions through OpenSSL.
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <memory>

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Decides through OpenSSL whether a PEM certificate chains to the trusted authorities and whether
// a signature was made with its key, and prints a certificate as text. The public methods share
// the helpers below: the text is parsed anew on each call, and the objects obtained are held by
// unique_ptr, so that an early return frees them. OpenSSL collects its reasons for a failure in an
// error queue, which the methods empty so that one call's faults are not taken for another's. The
// signature checks do not look at the chain: a caller that needs to know whose key it is calls
// ValidateCertificate as well.
String CodeSigning::sTrustStorePath;

namespace {

const char kBeginMarker[] = "-----BEGIN CERTIFICATE-----";
const char kEndMarker[] = "-----END CERTIFICATE-----";

// OpenSSL's objects must go back through their own free functions, never through delete; these
// deleters let unique_ptr do it.
struct FreeBIO {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeX509 {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FreeStore {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct FreeStoreContext {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeDigestContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
typedef std::unique_ptr<BIO, FreeBIO> BIOPointer;
typedef std::unique_ptr<X509, FreeX509> X509Pointer;

// What a failed check of the chain may be forgiven for.
struct Allowances {
    bool bExpired;
    bool bSelfSigned;
};

// Certificates are never encrypted: refusing any passphrase keeps PEM headers from asking for one.
int NoPassphrase(char*, int, int, void*) { return 0; }

// PEM_read_bio_X509 would skip text ahead of the begin marker and ignore what follows the
// certificate. These tests refuse both, so even a newline after the end marker fails.
bool HasCertificateMarkers(const String& text) {
    return !text.IsEmpty() && text.BeginsBy(String(kBeginMarker)) && text.EndsBy(String(kEndMarker));
}

X509Pointer ParseCertificate(const String& text) {
    // The BIO reads the string's own characters without copying them, so text must outlive it. The
    // certificate parsed from it is independent of both.
    BIOPointer bio(BIO_new_mem_buf(text.GetText(), static_cast<int>(text.GetCharCount())));
    if (!bio) return X509Pointer();
    return X509Pointer(PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr));
}

String TakeText(BIO* bio) {
    char* data = nullptr;
    // The data belongs to the BIO and has no terminating zero: it is copied by length, and before
    // the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    String text;
    if (length > 0) text.AddData(static_cast<u32>(length), data);
    return text;
}

// Goes on past the faults the caller forgives, so that the rest of the chain is still checked.
int ForgivingVerify(int ok, X509_STORE_CTX* context) {
    if (ok) return 1;
    const Allowances* allowances = static_cast<const Allowances*>(X509_STORE_CTX_get_app_data(context));
    const int error = X509_STORE_CTX_get_error(context);
    // Returning 1 overrides the fault and lets the check go on; 0 ends it with the error kept in
    // the context. The depth is not looked at, so an expired issuer is forgiven like an expired
    // plug-in certificate.
    if (error == X509_V_ERR_CERT_HAS_EXPIRED && allowances->bExpired) return 1;
    // This code is raised only for the checked certificate itself, when it is self-signed and not
    // in the store.
    if (error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT && allowances->bSelfSigned) return 1;
    return 0;
}

std::unique_ptr<X509_STORE, FreeStore> LoadTrustStore() {
    std::unique_ptr<X509_STORE, FreeStore> store(X509_STORE_new());
    const String& path = CodeSigning::GetTrustStorePath();
    // A file that cannot be read is only logged. The store is still returned without its
    // authorities, and the refusal then comes from the chain check.
    if (store && !path.IsEmpty() && X509_STORE_load_file(store.get(), path.GetText()) != 1) {
        Log::WarningF(Log::kCategoryDebug, "Cannot read the trusted certificates of '%s'", path.GetText());
        ERR_clear_error();
    }
    return store;
}

// Whether signature is the certificate key's SHA-1 signature of data; OpenSSL's reasons for a
// failure are left in its error queue.
bool VerifySignature(const String& certificate, const Buffer& signature, const Buffer& data) {
    if (signature.GetSize() == 0 || data.GetSize() == 0) return false;
    // Emptied first, so that what the queue holds afterwards concerns this signature alone.
    ERR_clear_error();
    X509Pointer parsed = ParseCertificate(certificate);
    if (!parsed) return false;
    // X509_get_pubkey hands out a reference of its own, to be freed apart from the certificate.
    std::unique_ptr<EVP_PKEY, FreeKey> key(X509_get_pubkey(parsed.get()));
    std::unique_ptr<EVP_MD_CTX, FreeDigestContext> context(EVP_MD_CTX_new());
    // EVP_DigestVerify gives 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors; without the comparison with 1, a negative result would count as true.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.GetData(), signature.GetSize(), data.GetData(), data.GetSize()) ==
               1;
}

}  // namespace

// Takes effect at the next ValidateCertificate, since the file is read again for each one.
void CodeSigning::SetTrustStorePath(const String& path) { sTrustStorePath = path; }

bool CodeSigning::ValidateCertificate(const String& certificate, bool allowExpired, bool allowSelfSigned) {
    if (!HasCertificateMarkers(certificate)) return false;
    ERR_clear_error();
    X509Pointer parsed = ParseCertificate(certificate);
    if (!parsed) {
        ERR_clear_error();
        return false;
    }
    std::unique_ptr<X509_STORE, FreeStore> store = LoadTrustStore();
    // The context refers to the store and the certificate without owning them. Declared last, it
    // is destroyed first. The null last argument of its init means that no extra certificates are
    // supplied: intermediate authorities have to be in the trust store too.
    std::unique_ptr<X509_STORE_CTX, FreeStoreContext> context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_CTX_init(context.get(), store.get(), parsed.get(), nullptr) != 1) {
        ERR_clear_error();
        return false;
    }
    // A certificate that names the uses of its key signs code only when code signing is among them:
    // a web server's certificate that chains to the same authorities signs no plug-in.
    if ((X509_get_extension_flags(parsed.get()) & EXFLAG_XKUSAGE) &&
        !(X509_get_extended_key_usage(parsed.get()) & (XKU_CODE_SIGN | XKU_ANYEKU))) {
        Log::Warning(Log::kCategoryDebug, "the certificate is not for code signing");
        ERR_clear_error();
        return false;
    }
    // The context keeps only this address, and ForgivingVerify reads through it, so the variable
    // has to live until X509_verify_cert returns.
    Allowances allowances = {allowExpired, allowSelfSigned};
    X509_STORE_CTX_set_app_data(context.get(), &allowances);
    X509_STORE_CTX_set_verify_cb(context.get(), ForgivingVerify);
    if (X509_verify_cert(context.get()) == 1) return true;
    Log::Warning(Log::kCategoryDebug, X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get())));
    ERR_clear_error();
    return false;
}

bool CodeSigning::CheckSignature(const String& certificate, const Buffer& signature, const Buffer& data) {
    const bool valid = VerifySignature(certificate, signature, data);
    ERR_clear_error();
    return valid;
}

bool CodeSigning::ValidateSignature(const String& certificate, const Buffer& signature, const Buffer& data) {
    // VerifySignature also refuses empty input, but before it empties the queue. Without this
    // test, errors left by earlier OpenSSL calls would be logged as this signature's.
    if (signature.GetSize() == 0 || data.GetSize() == 0) return false;
    const bool valid = VerifySignature(certificate, signature, data);
    if (!valid) {
        BIOPointer errors(BIO_new(BIO_s_mem()));
        if (errors) {
            // Printing also takes the errors off the queue, and the memory BIO gathers them into
            // one log message.
            ERR_print_errors(errors.get());
            const String text = TakeText(errors.get());
            if (!text.IsEmpty()) Log::Warning(Log::kCategoryDebug, text.GetText());
        }
    }
    ERR_clear_error();
    return valid;
}

String CodeSigning::GetCertificateInfos(const String& certificate) {
    if (!HasCertificateMarkers(certificate)) return String();
    // A failed parse gives a null pointer, which the condition below turns into an empty result.
    X509Pointer parsed = ParseCertificate(certificate);
    BIOPointer out(BIO_new(BIO_s_mem()));
    String text;
    // The names in the form the openssl command prints them ("C = FR, O = Name").
    if (parsed && out && X509_print_ex(out.get(), parsed.get(), XN_FLAG_ONELINE, X509_FLAG_COMPAT) == 1)
        text = TakeText(out.get());
    ERR_clear_error();
    return text;
}

}  // namespace EngineCore
}  // namespace Velmora
