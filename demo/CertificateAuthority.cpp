#include "CertificateAuthority.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace quillane::demo {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

// A P-256 key: as trustworthy for a local test site as RSA, and made in a millisecond.
KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Require(key != nullptr, "key");
  return key;
}

// `issuer` is the certificate itself for the authority's own, self-signed one.
void AddExtension(X509* issuer, X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Require(extension != nullptr, "extension");
  const int added = X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
  Require(added == 1, "add extension");
}

// A version 3 certificate for `key` with a random serial number, valid from an hour ago for 30
// days, named O=Quillane local site, CN=`commonName`.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName) {
  CertPtr cert(X509_new(), &X509_free);
  Require(cert != nullptr, "new");
  Require(X509_set_version(cert.get(), 2) == 1, "version");
  unsigned char serial[16];
  Require(RAND_bytes(serial, sizeof serial) == 1, "serial");
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  Require(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())),
          "serial number");
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
  Require(X509_set_pubkey(cert.get(), key) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quillane local site"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

// Whether both numbers of the certificate's ECDSA signature fill their 32 bytes.
bool SignatureNumbersAreFullLength(const X509* cert) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  const unsigned char* bytes = ASN1_STRING_get0_data(signature);
  ECDSA_SIG* numbers = d2i_ECDSA_SIG(nullptr, &bytes, ASN1_STRING_length(signature));
  Require(numbers != nullptr, "read signature");
  const bool full = BN_num_bytes(ECDSA_SIG_get0_r(numbers)) == 32 &&
                    BN_num_bytes(ECDSA_SIG_get0_s(numbers)) == 32;
  ECDSA_SIG_free(numbers);
  return full;
}

// Signs `cert` with `key`. Wine's certificate check (the Windows build's tests run under it)
// lays an ECDSA signature's two numbers side by side at the lengths they are encoded with, so a
// number whose top byte is 0 (one signature in about 128) shifts the other and the signature is
// found not valid. The site signs again until both fill their 32 bytes, which every verifier
// reads alike.
void Sign(X509* cert, EVP_PKEY* key) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    Require(X509_sign(cert, key, EVP_sha256()) > 0, "sign");
    if (SignatureNumbersAreFullLength(cert)) return;
  }
  Require(false, "a signature of full-length numbers");
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

std::string CertificateText(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
  Require(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "write certificate");
  return BioText(bio.get());
}

std::string KeyText(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
  Require(
      bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
      "write key");
  return BioText(bio.get());
}

// "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost": the subjectAltName value that names exactly these
// hosts. An address is named as a DNS name too: libcurl over Windows' Schannel (the Windows
// build's, tested under Wine) compares the host with the DNS names alone.
std::string AlternativeNames(const std::vector<std::string>& hostNames) {
  std::string names;
  for (const std::string& host : hostNames) {
    in_addr address{};
    const bool ip = ::inet_pton(AF_INET, host.c_str(), &address) == 1;
    names += (names.empty() ? "" : ",") + std::string(ip ? "IP:" + host + ",DNS:" : "DNS:") + host;
  }
  return names;
}

}  // namespace

CertificateAuthority::CertificateAuthority()
    : key_(NewKey()), certificate_(NewCertificate(key_.get(), "Quillane local authority")) {
  X509* cert = certificate_.get();
  Require(X509_set_issuer_name(cert, X509_get_subject_name(cert)) == 1, "issuer");
  AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(cert, cert, NID_subject_key_identifier, "hash");
  Sign(cert, key_.get());
  pem_ = CertificateText(cert);
}

CertificatePem CertificateAuthority::Issue(const std::vector<std::string>& hostNames) const {
  Require(!hostNames.empty(), "no host name");
  const KeyPtr key = NewKey();
  const CertPtr cert = NewCertificate(key.get(), hostNames.front().c_str());
  Require(X509_set_issuer_name(cert.get(), X509_get_subject_name(certificate_.get())) == 1,
          "issuer");
  AddExtension(certificate_.get(), cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(certificate_.get(), cert.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(certificate_.get(), cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(certificate_.get(), cert.get(), NID_subject_key_identifier, "hash");
  AddExtension(certificate_.get(), cert.get(), NID_authority_key_identifier, "keyid:always");
  AddExtension(certificate_.get(), cert.get(), NID_subject_alt_name,
               AlternativeNames(hostNames).c_str());
  Sign(cert.get(), key_.get());
  return {CertificateText(cert.get()), KeyText(key.get())};
}

}  // namespace quillane::demo
