#pragma once

// The certificate the local site makes for itself at start: a fresh key and a self-signed
// certificate for 127.0.0.1 and localhost that a client can trust as its own authority.

#include <string>

namespace quillane::demo {

struct CertificatePem {
  std::string certificate;  // PEM; also the CA file a client trusts
  std::string privateKey;   // PEM, unencrypted
};

// Throws std::runtime_error when OpenSSL cannot make one.
CertificatePem MakeSelfSignedCertificate();

}  // namespace quillane::demo
