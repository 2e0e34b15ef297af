#pragma once

// The local site's own certificate authority, made fresh when the site starts: a key and a CA
// certificate that a client trusts as its CA file, and the server certificates it issues. As every
// certificate of the site comes from the one authority, a client that refuses one of them can
// only have refused it for the host name it was issued for.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace quillane::demo {

struct CertificatePem {
  std::string certificate;  // PEM
  std::string privateKey;   // PEM, unencrypted
};

class CertificateAuthority {
 public:
  // Throws std::runtime_error when OpenSSL cannot make the authority.
  CertificateAuthority();
  CertificateAuthority(const CertificateAuthority&) = delete;
  CertificateAuthority& operator=(const CertificateAuthority&) = delete;

  // The authority's certificate: the CA file a client trusts.
  const std::string& Pem() const { return pem_; }

  // A server certificate and its fresh key, valid for exactly these host names (an IPv4 address
  // becomes an IP entry and a DNS entry of the same text, anything else a DNS entry). Throws
  // std::runtime_error on failure.
  CertificatePem Issue(const std::vector<std::string>& hostNames) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  std::unique_ptr<X509, decltype(&X509_free)> certificate_;
  std::string pem_;
};

}  // namespace quillane::demo
