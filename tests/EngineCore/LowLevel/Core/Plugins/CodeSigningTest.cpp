#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Plugins/CodeSigning.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PluginSigning.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;
using Velmora::Test::RunToolText;
using Velmora::Test::TestSigner;

namespace {

Buffer ToBuffer(const std::string& bytes) {
    Buffer buffer;
    buffer.AddData(static_cast<u32>(bytes.size()), bytes.data());
    return buffer;
}

// A certificate as a manifest's certificate element gives it: no line break after the end marker.
String Pem(const std::string& file) {
    std::string text = file;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return String(text.c_str());
}

class CodeSigningTest : public ::testing::Test {
protected:
    void SetUp() override { CodeSigning::SetTrustStorePath(String(oSigner.Path("store.pem").c_str())); }
    void TearDown() override { CodeSigning::SetTrustStorePath(String()); }
    String Certificate(const std::string& name) const { return Pem(oSigner.Certificate(name)); }

    TestSigner oSigner{VELMORA_TEST_CERTIFICATES};
};

TEST_F(CodeSigningTest, OnlyExactlyOneMarkedCertificateIsRead) {
    const std::string leaf = oSigner.Certificate("leaf");
    const std::string trimmed = Pem(leaf).GetText();
    const std::string body = trimmed.substr(28, trimmed.size() - 28 - 25);
    struct Case {
        const char* sWhat;
        std::string sText;
        bool bValid;
    };
    const Case cases[] = {
        {"the certificate", trimmed, true},
        {"a line break after the end marker", leaf, false},
        {"two line breaks after the end marker", leaf + "\n", false},
        {"nothing", "", false},
        {"a space before the begin marker", " " + trimmed, false},
        {"no begin marker", body + "-----END CERTIFICATE-----", false},
        {"no end marker", "-----BEGIN CERTIFICATE-----\n" + body, false},
        {"a private key's markers", "-----BEGIN PRIVATE KEY-----\n" + body + "-----END PRIVATE KEY-----", false},
        {"markers around damaged base64", "-----BEGIN CERTIFICATE-----\nAAAA" + body + "-----END CERTIFICATE-----",
         false},
        {"markers around nothing", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----", false},
    };
    for (const Case& c : cases) {
        const String text(c.sText.c_str());
        EXPECT_EQ(CodeSigning::ValidateCertificate(text, true, true), c.bValid) << c.sWhat;
        EXPECT_EQ(CodeSigning::GetCertificateInfos(text).IsEmpty(), !c.bValid) << c.sWhat;
    }
}

TEST_F(CodeSigningTest, ALeafVerifiesThroughTheIntermediateOfTheStore) {
    LogRecorder log;
    EXPECT_TRUE(CodeSigning::ValidateCertificate(Certificate("leaf"), false, false));
    EXPECT_TRUE(CodeSigning::ValidateCertificate(Certificate("intermediate"), false, false));
    EXPECT_TRUE(log.Get().empty());

    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("stranger"), true, true));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"1:unable to get local issuer certificate"});

    // Without the intermediate the chain stops at the leaf's issuer.
    log.Clear();
    CodeSigning::SetTrustStorePath(String(oSigner.Path("root.pem").c_str()));
    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("leaf"), true, true));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"1:unable to get local issuer certificate"});
}

TEST_F(CodeSigningTest, AWebServersCertificateOfTheSameAuthoritiesSignsNothing) {
    LogRecorder log;
    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("server"), true, true));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"1:the certificate is not for code signing"});
    // Authorities name no uses of their keys, and a code-signing leaf names code signing.
    EXPECT_TRUE(CodeSigning::ValidateCertificate(Certificate("intermediate"), true, false));
    EXPECT_TRUE(CodeSigning::ValidateCertificate(Certificate("leaf"), true, false));
}

TEST_F(CodeSigningTest, WithoutATrustStoreNothingVerifies) {
    CodeSigning::SetTrustStorePath(String());
    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("leaf"), true, false));
    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("root"), true, false));

    LogRecorder log;
    CodeSigning::SetTrustStorePath(String(oSigner.Path("missing.pem").c_str()));
    EXPECT_FALSE(CodeSigning::ValidateCertificate(Certificate("leaf"), true, false));
    ASSERT_EQ(log.Get().size(), 2u);
    EXPECT_EQ(log.Get()[0], "1:Cannot read the trusted certificates of '" + oSigner.Path("missing.pem") + "'");
}

TEST_F(CodeSigningTest, ExpiredAndSelfSignedCertificatesPassOnlyWhenAllowed) {
    struct Case {
        const char* sName;
        bool bAllowExpired;
        bool bAllowSelfSigned;
        bool bValid;
        const char* sWarning;
    };
    const Case cases[] = {
        {"expired", true, false, true, nullptr},
        {"expired", false, true, false, "1:certificate has expired"},
        {"selfsigned", false, true, true, nullptr},
        {"selfsigned", true, false, false, "1:self-signed certificate"},
    };
    for (const Case& c : cases) {
        LogRecorder log;
        EXPECT_EQ(CodeSigning::ValidateCertificate(Certificate(c.sName), c.bAllowExpired, c.bAllowSelfSigned), c.bValid)
            << c.sName;
        EXPECT_EQ(log.Get(), c.sWarning ? std::vector<std::string>{c.sWarning} : std::vector<std::string>{}) << c.sName;
    }
}

TEST_F(CodeSigningTest, InfosAreWhatTheOpensslCommandPrints) {
    for (const char* name : {"leaf", "expired", "root"}) {
        std::string expected;
        ASSERT_TRUE(
            RunToolText("openssl x509 -text -noout -in '" + oSigner.Path(std::string(name) + ".pem") + "'", expected));
        const std::string infos = CodeSigning::GetCertificateInfos(Certificate(name)).GetText();
        EXPECT_EQ(infos, expected + "\n") << name;
    }
    EXPECT_NE(std::string(CodeSigning::GetCertificateInfos(Certificate("expired")).GetText())
                  .find("Not After : Dec 31 00:00:00 2000 GMT"),
              std::string::npos);
}

TEST_F(CodeSigningTest, SignaturesOfTheCertificateKeyOverTheDataVerify) {
    const std::string data = "0123456789abcdef0123456789abcdef01234567 and more";
    const Buffer signature = ToBuffer(oSigner.Sign("leaf", data));
    ASSERT_EQ(signature.GetSize(), 128u);
    LogRecorder log;
    EXPECT_TRUE(CodeSigning::ValidateSignature(Certificate("leaf"), signature, ToBuffer(data)));
    EXPECT_TRUE(log.Get().empty());

    // Other data, a damaged signature and another key's certificate fail, with OpenSSL's errors.
    Buffer damaged = signature;
    damaged.GetData()[60] ^= 1;
    EXPECT_FALSE(CodeSigning::ValidateSignature(Certificate("leaf"), signature, ToBuffer(data + ".")));
    EXPECT_FALSE(CodeSigning::ValidateSignature(Certificate("leaf"), damaged, ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::ValidateSignature(Certificate("stranger"), signature, ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::ValidateSignature(String("not a certificate"), signature, ToBuffer(data)));
    for (const std::string& line : log.Get()) EXPECT_EQ(line.rfind("1:", 0), 0u) << line;

    // Empty buffers fail before the certificate is looked at.
    log.Clear();
    EXPECT_FALSE(CodeSigning::ValidateSignature(Certificate("leaf"), Buffer(), ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::ValidateSignature(Certificate("leaf"), signature, Buffer()));
    EXPECT_FALSE(CodeSigning::ValidateSignature(String("not a certificate"), Buffer(), Buffer()));
    EXPECT_TRUE(log.Get().empty());

    // The quiet check gives the same answers and logs nothing, not even OpenSSL's reasons.
    EXPECT_TRUE(CodeSigning::CheckSignature(Certificate("leaf"), signature, ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::CheckSignature(Certificate("leaf"), damaged, ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::CheckSignature(Certificate("stranger"), signature, ToBuffer(data)));
    EXPECT_FALSE(CodeSigning::CheckSignature(String("not a certificate"), signature, ToBuffer(data)));
    EXPECT_TRUE(log.Get().empty());
    // Nothing of it is left in OpenSSL's queue for the next check to report.
    EXPECT_TRUE(CodeSigning::ValidateSignature(Certificate("leaf"), signature, ToBuffer(data)));
    EXPECT_TRUE(log.Get().empty());
}

}  // namespace
