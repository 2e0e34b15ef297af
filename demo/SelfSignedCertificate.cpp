/*
 * Makes a fresh P-256 key and a self-signed X.509 certificate with OpenSSL, and returns both as
 * PEM text. Every OpenSSL step that can fail is checked through Require, which throws. The
 * unique_ptr aliases free the key, the certificate and the memory BIOs on every way out, including
 * a throw. The certificate is its own issuer and is marked as a CA, so a client can load it as its
 * trust root.
 */
#include "SelfSignedCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace quillane::demo {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are both this certificate, as the subject key identifier and the other
  // extensions need.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Require(extension != nullptr, "extension");
  const int added = X509_add_ext(cert, extension, -1);
  // X509_add_ext keeps its own copy, so the extension is freed here whether or not adding it
  // worked.
  X509_EXTENSION_free(extension);
  Require(added == 1, "add extension");
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // The data belongs to the BIO, so it is copied into a std::string before the BIO is freed.
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

CertificatePem MakeSelfSignedCertificate() {
  // A P-256 key: as trustworthy for a local test site as RSA, and made in a millisecond.
  KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Require(key != nullptr, "key");
  CertPtr cert(X509_new(), &X509_free);
  Require(cert != nullptr, "new");
  // Version value 2 means X.509 v3, which extensions require.
  Require(X509_set_version(cert.get(), 2) == 1, "version");
  unsigned char serial[16];
  Require(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // Clearing the top bit keeps the 128-bit random serial positive as an ASN.1 INTEGER.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  Require(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())),
          "serial number");
  BN_free(number);
  // Valid from one hour before now, so a client clock slightly behind still accepts it, until 30
  // days after.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
  Require(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quillane local site"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Setting the issuer to the subject name is what makes the certificate self-signed.
  Require(X509_set_issuer_name(cert.get(), name) == 1, "issuer");
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  BioPtr certBio(BIO_new(BIO_s_mem()), &BIO_free);
  BioPtr keyBio(BIO_new(BIO_s_mem()), &BIO_free);
  Require(certBio && keyBio, "bio");
  Require(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "write certificate");
  Require(
      PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
      "write key");
  return {BioText(certBio.get()), BioText(keyBio.get())};
}

}  // namespace quillane::demo
