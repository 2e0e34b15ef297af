// The certificates the local site presents, checked with OpenSSL's own verification rather than
// through the request engines: every one chains to the site's authority, and each is valid for
// its own host names only. The engines' tests of the host name check rely on both. And every
// signature is one that Wine's certificate check reads right.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "CertificateAuthority.h"
#include "DemoSite.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

// Makes a TLS handshake with the site's port, trusting only `caFile`, and gives OpenSSL's
// verdict on the certificate the site presented when checked for `host` (an IPv4 address or a
// DNS name); -1 when no handshake came about.
long VerdictFor(std::uint16_t port, const std::string& caFile, const std::string& host) {
  const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                                  &SSL_CTX_free);
  if (!context || SSL_CTX_load_verify_locations(context.get(), caFile.c_str(), nullptr) != 1) {
    return -1;
  }
  // The handshake goes on whatever the verdict, so that the verdict itself can be read.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
  const std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), &SSL_free);
  X509_VERIFY_PARAM* param = SSL_get0_param(tls.get());
  in_addr ip{};
  const bool ok = ::inet_pton(AF_INET, host.c_str(), &ip) == 1
                      ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                      : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
  if (!ok) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  long verdict = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      SSL_set_fd(tls.get(), fd) == 1 && SSL_connect(tls.get()) == 1) {
    verdict = SSL_get_verify_result(tls.get());
  }
  ::close(fd);
  return verdict;
}

class SiteCertificateTest : public LocalSiteTest {};

TEST_F(SiteCertificateTest, EveryCertificateChainsToTheAuthorityAndNamesItsHostsOnly) {
  struct Case {
    const char* presented;  // nullptr: the site's own certificate
    const char* checkedFor;
    long verdict;
  };
  const Case cases[] = {
      {nullptr, "127.0.0.1", X509_V_OK},
      {nullptr, "localhost", X509_V_OK},
      {nullptr, "127.0.0.2", X509_V_ERR_IP_ADDRESS_MISMATCH},
      {nullptr, "other.invalid", X509_V_ERR_HOSTNAME_MISMATCH},
      {"other.invalid", "other.invalid", X509_V_OK},
      {"other.invalid", "127.0.0.1", X509_V_ERR_IP_ADDRESS_MISMATCH},
      {"other.invalid", "localhost", X509_V_ERR_HOSTNAME_MISMATCH},
      {"localhost", "127.0.0.1", X509_V_ERR_IP_ADDRESS_MISMATCH},
      {"127.0.0.1", "127.0.0.1", X509_V_OK},
      {"127.0.0.1", "localhost", X509_V_ERR_HOSTNAME_MISMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.presented ? c.presented : "own") + " for " + c.checkedFor);
    if (c.presented) {
      site().PresentCertificateFor(c.presented);
    } else {
      site().PresentOwnCertificate();
    }
    EXPECT_EQ(VerdictFor(site().Port(), site().CaFile(), c.checkedFor), c.verdict);
  }
}

TEST_F(SiteCertificateTest, AnotherSitesAuthorityVouchesForNone) {
  const demo::DemoSite other;
  site().PresentCertificateFor("other.invalid");
  EXPECT_EQ(VerdictFor(site().Port(), other.CaFile(), "other.invalid"),
            X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
  site().PresentOwnCertificate();
  EXPECT_EQ(VerdictFor(site().Port(), other.CaFile(), "127.0.0.1"),
            X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

// The byte lengths of the two numbers of a PEM certificate's ECDSA signature.
std::pair<int, int> SignatureNumberLengths(const std::string& pem) {
  const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  const std::unique_ptr<X509, decltype(&X509_free)> cert(
      PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
  if (!cert) return {-1, -1};
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert.get());
  const unsigned char* bytes = ASN1_STRING_get0_data(signature);
  const std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> numbers(
      d2i_ECDSA_SIG(nullptr, &bytes, ASN1_STRING_length(signature)), &ECDSA_SIG_free);
  if (!numbers) return {-1, -1};
  return {BN_num_bytes(ECDSA_SIG_get0_r(numbers.get())),
          BN_num_bytes(ECDSA_SIG_get0_s(numbers.get()))};
}

// Wine's check lays the two numbers side by side at their encoded lengths: one whose top byte is
// 0 (about one signature in 128) is found not valid there. Enough certificates that such a
// number would all but surely turn up among them.
TEST(SiteAuthority, EverySignatureHasNumbersOfFullLength) {
  for (int i = 0; i < 20; ++i) {
    const demo::CertificateAuthority authority;
    EXPECT_EQ(SignatureNumberLengths(authority.Pem()), std::make_pair(32, 32)) << "authority " << i;
    for (int j = 0; j < 20; ++j) {
      EXPECT_EQ(SignatureNumberLengths(authority.Issue({"127.0.0.1"}).certificate),
                std::make_pair(32, 32))
          << "authority " << i << ", certificate " << j;
    }
  }
}

}  // namespace
}  // namespace quillane
